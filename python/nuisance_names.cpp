/*
 * Maps the pdf and ordering names to the model's enums. An unknown name throws
 * std::invalid_argument naming it, which NuisanceChoice's constructor passes on.
 */
#include "python/nuisance_names.hpp"

#include <stdexcept>

namespace fcpy {

fc::NuisancePdf nuisance_pdf_named(const std::string& name) {
    if (name == "gauss") return fc::NuisancePdf::gauss;
    if (name == "lognormal") return fc::NuisancePdf::lognormal;
    throw std::invalid_argument("no nuisance pdf " + name);
}

fc::NuisanceOrdering nuisance_ordering_named(const std::string& name) {
    if (name == "integrated") return fc::NuisanceOrdering::integrated;
    if (name == "hill") return fc::NuisanceOrdering::hill;
    throw std::invalid_argument("no ordering " + name);
}

}  // namespace fcpy
