#pragma once

// The settings every output of fcpoisson states (see run_settings.hpp):
// a new option that changes what the numbers mean adds its line here.

#include "tools/fcpoisson/options.hpp"
#include "tools/run_settings.hpp"

namespace fctools {

RunSettings poisson_settings(const PoissonOptions& options);

}  // namespace fctools
