#pragma once

// The nuisance pdfs and orderings by the names the Python functions take
// ("gauss", "lognormal"; "integrated", "hill"), already checked there,
// and the uncertain estimates as the kernels read them.

#include "python/argument_checks.hpp"
#include "python/elementwise.hpp"

#include "model/nuisance/nuisance.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

namespace fcpy {

fc::NuisancePdf nuisance_pdf_named(const std::string& name);
fc::NuisanceOrdering nuisance_ordering_named(const std::string& name);

// The pdf and ordering of a call, with an element's estimates filled in.
struct NuisanceChoice {
    fc::NuisancePdf pdf;
    fc::NuisanceOrdering ordering;
    bool fix_uncertain = false;  // fix=True asked with an uncertainty too

    std::int64_t sideband = 0;  // a background measured in a sideband: its count, and tau (0: none)
    double tau = 0;

    NuisanceChoice(const std::string& pdf_name, const std::string& ordering_name, std::int64_t sideband_count = 0,
                   double sideband_tau = 0, bool fix_with_uncertainty = false)
        : pdf(nuisance_pdf_named(pdf_name)), ordering(nuisance_ordering_named(ordering_name)),
          fix_uncertain(fix_with_uncertainty), sideband(sideband_count), tau(sideband_tau) {}

    fc::Nuisance with(double b, double b_sigma, double eff, double eff_sigma) const {
        fc::Nuisance estimates{b, b_sigma, eff, eff_sigma, pdf, ordering, sideband, tau};
        estimates.fix_uncertain = fix_uncertain;
        return estimates;
    }
};

// The leading inputs followed by the uncertain estimates, in the order
// the kernels read them.
template <std::size_t N>
std::array<Input, N + 3> with_estimates(const std::array<Input, N>& leading, py::handle b_sigma, py::handle eff,
                                        py::handle eff_sigma) {
    std::array<Input, N + 3> inputs{};
    std::copy(leading.begin(), leading.end(), inputs.begin());
    inputs[N] = {"b_sigma", b_sigma, mean_problem};
    inputs[N + 1] = {"eff", eff, positive_problem};
    inputs[N + 2] = {"eff_sigma", eff_sigma, mean_problem};
    return inputs;
}

}  // namespace fcpy
