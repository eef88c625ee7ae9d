// The Poisson model's loops: intervals for an observed count over a
// background and an efficiency known or uncertain, the sensitivity, and
// the acceptance sets of its belt.
//
// Each function lists its numeric arguments as Inputs, in the order the
// Python function passes them and the kernel reads them (in[k]); a switch
// or an option comes as a plain bool or string, already checked by the
// Python function.

#include "python/elementwise.hpp"
#include "python/functions.hpp"
#include "python/nuisance_names.hpp"

#include "model/poisson/poisson.hpp"
#include "model/nuisance/nuisance.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

namespace fcpy {

namespace {

fc::UpperEnd upper_end(bool fix) { return fix ? fc::UpperEnd::fixed : fc::UpperEnd::raw; }

py::object intervals(const std::array<Input, 3>& inputs, bool fix) {
    return apply_elementwise<2>(inputs, [upper = upper_end(fix)](const std::array<double, 3>& in, std::array<double, 2>& out) {
        const fc::Interval interval =
            fc::poisson_interval(static_cast<std::int64_t>(in[0]), in[1], fc::level_with_content(in[2]), upper);
        out = {interval.lower, interval.upper};
        return true;
    });
}

// With both sigmas zero the model gives the known-background interval of
// the mean eff mu, so the defaults give today's doubles.
// fix_uncertain: fix=True asked for in so many words, which fixes upper
// ends with an uncertainty too; the default fixes known ones alone.
py::object poisson_interval(py::handle n, py::handle b, py::handle cl, bool fix, bool fix_uncertain, py::handle b_sigma,
                            py::handle eff, py::handle eff_sigma, const std::string& pdf, const std::string& ordering,
                            std::int64_t sideband, double tau) {
    const auto inputs = with_estimates<3>({{{"n", n, count_problem}, {"b", b, background_problem}, {"cl", cl, level_problem}}},
                                          b_sigma, eff, eff_sigma);
    return apply_elementwise<2>(inputs, [choice = NuisanceChoice(pdf, ordering, sideband, tau, fix_uncertain),
                                         upper = upper_end(fix)](
                                            const std::array<double, 6>& in, std::array<double, 2>& out) {
        const fc::Interval interval = fc::poisson_interval(
            static_cast<std::int64_t>(in[0]), choice.with(in[1], in[3], in[4], in[5]), fc::level_with_content(in[2]), upper,
            stop_if_interrupted);
        out = {interval.lower, interval.upper};
        return true;
    });
}

// The counts down the rows, the backgrounds across: n's axis comes before b's.
py::object poisson_table(py::handle n, py::handle b, py::handle cl, bool fix) {
    return intervals({{{"n", n, count_problem, 1}, {"b", b, background_problem}, {"cl", cl, level_problem}}}, fix);
}

py::object poisson_sensitivity(py::handle b, py::handle cl, bool fix, bool fix_uncertain, py::handle b_sigma,
                               py::handle eff, py::handle eff_sigma, const std::string& pdf, const std::string& ordering,
                               std::int64_t sideband, double tau) {
    const auto inputs = with_estimates<2>({{{"b", b, background_problem}, {"cl", cl, level_problem}}}, b_sigma, eff, eff_sigma);
    return apply_elementwise<1>(inputs, [choice = NuisanceChoice(pdf, ordering, sideband, tau, fix_uncertain),
                                         upper = upper_end(fix)](
                                            const std::array<double, 5>& in, std::array<double, 1>& out) {
        out = {fc::poisson_sensitivity(choice.with(in[0], in[2], in[3], in[4]), fc::level_with_content(in[1]), upper,
                                       stop_if_interrupted)};
        return true;
    });
}

py::object poisson_acceptance(py::handle mu, py::handle b, py::handle cl) {
    const std::array<Input, 3> inputs{{{"mu", mu, signal_problem}, {"b", b, background_problem}, {"cl", cl, level_problem}}};
    return apply_elementwise<2>(inputs, [](const std::array<double, 3>& in, std::array<double, 2>& out) {
        const fc::CountRange counts = fc::poisson_acceptance(in[0], in[1], fc::level_with_content(in[2]));
        out = {static_cast<double>(counts.n1), static_cast<double>(counts.n2)};
        return true;
    });
}

}  // namespace

void add_poisson_functions(py::module_& module) {
    add_poisson_coverage(module);
    module.def("poisson_interval", poisson_interval);
    module.def("poisson_table", poisson_table);
    module.def("poisson_sensitivity", poisson_sensitivity);
    module.def("poisson_acceptance", poisson_acceptance);
}

}  // namespace fcpy
