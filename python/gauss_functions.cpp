// The Gaussian model's loops: intervals for a measured mean, and the
// acceptance intervals that draw its belt.

#include "python/elementwise.hpp"
#include "python/functions.hpp"

#include "model/gauss/gauss.hpp"

#include <cmath>

namespace fcpy {

namespace {

// Reads x, sigma and cl in that order; a non-finite end makes apply_elementwise raise ValueError
// followed by the failure text that gauss_interval passes.
bool gauss_interval_kernel(const std::array<double, 3>& in, std::array<double, 2>& out) {
    const fc::Interval interval = fc::measured_interval(in[0], in[1], fc::level_with_content(in[2]));
    out = {interval.lower, interval.upper};
    return std::isfinite(interval.lower) && std::isfinite(interval.upper);
}

// Returns true whatever the model gives, so the ends come back as computed, with no failure text.
bool gauss_acceptance_kernel(const std::array<double, 2>& in, std::array<double, 2>& out) {
    const fc::Acceptance acceptance = fc::acceptance_interval(in[0], fc::level_with_content(in[1]));
    out = {acceptance.x1, acceptance.x2};
    return true;
}

py::object gauss_interval(py::handle x, py::handle sigma, py::handle cl) {
    // sigma must pass positive_problem and cl level_problem; all elements are checked before any
    // is computed.
    const std::array<Input, 3> inputs{{{"x", x, real_problem}, {"sigma", sigma, positive_problem}, {"cl", cl, level_problem}}};
    return apply_elementwise<2>(inputs, gauss_interval_kernel, "an end of the interval lies beyond the largest double");
}

py::object gauss_acceptance(py::handle mu, py::handle cl) {
    // Both ends come back as a tuple (x1, x2): floats for scalar arguments, arrays of the
    // broadcast shape otherwise.
    const std::array<Input, 2> inputs{{{"mu", mu, mean_problem}, {"cl", cl, level_problem}}};
    return apply_elementwise<2>(inputs, gauss_acceptance_kernel);
}

}  // namespace

void add_gauss_functions(py::module_& module) {
    module.def("gauss_interval", gauss_interval);
    module.def("gauss_acceptance", gauss_acceptance);
}

}  // namespace fcpy
