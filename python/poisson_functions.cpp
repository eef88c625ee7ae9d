// The Poisson model's functions: intervals for an observed count over a
// known background, the sensitivity, and the acceptance sets of its belt.

#include "python/argument_checks.hpp"
#include "python/elementwise.hpp"
#include "python/functions.hpp"

namespace fcpy {

void add_poisson_functions(py::module_&) {}

}  // namespace fcpy
