#pragma once

// The nuisance pdfs and orderings by the names the Python functions take
// ("gauss", "lognormal"; "integrated", "hill"), already checked there.

#include "model/poisson_nuisance.hpp"

#include <string>

namespace fcpy {

fc::NuisancePdf nuisance_pdf_named(const std::string& name);
fc::NuisanceOrdering nuisance_ordering_named(const std::string& name);

}  // namespace fcpy
