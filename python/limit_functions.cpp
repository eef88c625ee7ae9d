// The limits beside Feldman-Cousins's, as fcpoisson --method and
// --expected give them: any method's interval, and the expected limits
// of an experiment that sees background alone.
//
// The method comes as its name, already checked by the Python function.

#include "python/elementwise.hpp"
#include "python/functions.hpp"
#include "python/method_names.hpp"

#include "model/limits/expected_limits.hpp"
#include "model/limits/limit_method.hpp"

#include <cstdint>
#include <string>

namespace fcpy {

namespace {

fc::UpperEnd upper_end(bool fix) { return fix ? fc::UpperEnd::fixed : fc::UpperEnd::raw; }

py::object poisson_method_interval(py::handle n, py::handle b, py::handle cl, bool fix, const std::string& name) {
    const std::array<Input, 3> inputs{{{"n", n, count_problem}, {"b", b, background_problem}, {"cl", cl, level_problem}}};
    const fc::Method method = method_named(name);
    return apply_elementwise<2>(inputs, [method, upper = upper_end(fix)](const std::array<double, 3>& in,
                                                                        std::array<double, 2>& out) {
        const fc::Interval interval =
            fc::method_interval(method, static_cast<std::int64_t>(in[0]), in[1], fc::level_with_content(in[2]), upper);
        out = {interval.lower, interval.upper};
        return true;
    });
}

py::object poisson_expected(py::handle b, py::handle cl, bool fix, const std::string& name) {
    const std::array<Input, 2> inputs{{{"b", b, background_problem}, {"cl", cl, level_problem}}};
    const fc::Method method = method_named(name);
    return apply_elementwise<6>(inputs, [method, upper = upper_end(fix)](const std::array<double, 2>& in,
                                                                        std::array<double, 6>& out) {
        if (method == fc::Method::rw && in[0] > fc::roe_woodroofe_expected_largest_background)
            throw Refusal("Roe-Woodroofe expected limits are computed for b up to 100000 only (a belt for each "
                          "count within reach of b would take minutes)");
        const fc::ExpectedLimits e =
            fc::poisson_expected(in[0], fc::level_with_content(in[1]), method, upper, stop_if_interrupted);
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
