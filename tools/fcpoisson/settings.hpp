#pragma once

// The settings every output of fcpoisson states (see run_settings.hpp):
// a new option that changes what the numbers mean adds its line here.

#include "tools/fcpoisson/options.hpp"
#include "tools/run_settings.hpp"

namespace fctools {

// Whether the run writes a table laid out by n0 and b (text, latex, wide
// csv), whose cells share the run's estimates, rather than records.
bool table_layout(const PoissonOptions& options);

RunSettings poisson_settings(const PoissonOptions& options);

}  // namespace fctools
