// The limits beside Feldman-Cousins's, as fcpoisson --method and
// --expected give them: any method's interval, and the expected limits
// of an experiment that sees background alone.
//
// The method comes as its name, already checked by the Python function.

#include "python/elementwise.hpp"
#include "python/functions.hpp"
#include "python/method_names.hpp"
#include "python/nuisance_names.hpp"

#include "model/limits/expected_limits.hpp"
#include "model/limits/limit_method.hpp"
#include "model/limits/nuisance_limits.hpp"

#include <cstdint>
#include <string>

namespace fcpy {

namespace {

// fix=True selects the fixed upper end; otherwise the raw one is kept.
fc::UpperEnd upper_end(bool fix) { return fix ? fc::UpperEnd::fixed : fc::UpperEnd::raw; }

// The estimates as poisson_interval takes them; with both sigmas zero and
// eff 1 each is the known background's double.
py::object poisson_method_interval(py::handle n, py::handle b, py::handle cl, bool fix, const std::string& name,
                                   py::handle b_sigma, py::handle eff, py::handle eff_sigma, const std::string& pdf,
                                   const std::string& ordering, std::int64_t sideband, double tau) {
    // The kernel's six values are n, b, cl, b_sigma, eff and eff_sigma in that order, which is why
    // in[3], in[4] and in[5] feed the estimates.
    const auto inputs = with_estimates<3>({{{"n", n, count_problem}, {"b", b, background_problem}, {"cl", cl, level_problem}}},
                                          b_sigma, eff, eff_sigma);
    // An unknown name throws std::invalid_argument here, before any argument is read.
    const fc::Method method = method_named(name);
    // The method, the nuisance choice and the upper end are built once per call and captured by
    // value, so the loop without the GIL touches no Python object.
    return apply_elementwise<2>(inputs, [method, choice = NuisanceChoice(pdf, ordering, sideband, tau), upper = upper_end(fix)](
                                            const std::array<double, 6>& in, std::array<double, 2>& out) {
        // The count arrives as a double and is truncated toward zero to an integer.
        const fc::Interval interval = fc::method_interval(method, static_cast<std::int64_t>(in[0]),
                                                          choice.with(in[1], in[3], in[4], in[5]),
                                                          fc::level_with_content(in[2]), upper);
        out = {interval.lower, interval.upper};
        return true;
    });
}

py::object poisson_expected(py::handle b, py::handle cl, bool fix, const std::string& name, py::handle b_sigma,
                            py::handle eff, py::handle eff_sigma, const std::string& pdf, const std::string& ordering,
                            std::int64_t sideband, double tau) {
    // The kernel reads b, cl, b_sigma, eff and eff_sigma, so b's estimates are in[0], in[2], in[3]
    // and in[4].
    const auto inputs = with_estimates<2>({{{"b", b, background_problem}, {"cl", cl, level_problem}}}, b_sigma, eff, eff_sigma);
    const fc::Method method = method_named(name);
    // Six results come back as a tuple in the order mean, minus2, minus1, median, plus1, plus2.
    return apply_elementwise<6>(inputs, [method, choice = NuisanceChoice(pdf, ordering, sideband, tau), upper = upper_end(fix)](
                                            const std::array<double, 5>& in, std::array<double, 6>& out) {
        // Checked for each element: the Refusal stops the walk, and its text follows the quoted
        // elements in the ValueError.
        if (method == fc::Method::rw && in[0] > fc::roe_woodroofe_expected_largest_background)
            throw Refusal("Roe-Woodroofe expected limits are computed for b up to 100000 only (a belt for each "
                          "count within reach of b would take minutes)");
        const fc::ExpectedLimits e = fc::poisson_expected(choice.with(in[0], in[2], in[3], in[4]),
                                                          fc::level_with_content(in[1]), method, upper, stop_if_interrupted);
        out = {e.mean, e.minus2, e.minus1, e.median, e.plus1, e.plus2};
        return true;
    });
}

}  // namespace

void add_limit_functions(py::module_& module) {
    module.def("poisson_method_interval", poisson_method_interval);
    module.def("poisson_expected", poisson_expected);
}

}  // namespace fcpy
