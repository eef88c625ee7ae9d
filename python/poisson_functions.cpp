// The Poisson model's functions: intervals for an observed count over a
// known background, the sensitivity, and the acceptance sets of its belt.

#include "python/elementwise.hpp"
#include "python/functions.hpp"

#include "model/poisson.hpp"

#include <cmath>
#include <cstdint>

namespace fcpy {

namespace {

constexpr char interval_doc[] = R"(poisson_interval(n, b, cl=0.9, fix=True) -> (lower, upper)

The Feldman-Cousins confidence interval for the signal mean mu >= 0 of a
count n ~ Poisson(mu + b) over a known background b: the same ends as
fcpoisson prints, bit for bit.

n    observed count: a whole number from 0 to 10000000 (3 and 3.0 alike)
b    expected background: from 0 to 1e7, any real
cl   confidence level, strictly between 0 and 1 (0.9 is 90 %)
fix  True (the default): the upper end as published, the largest over
     every background from b to b + 1, so that a larger background never
     gives a larger upper limit; False: the raw upper end of the belt.
     Lower ends are the same either way. Not an array: True or False.

n, b and cl are each a number, a list or an array of any shape; they
broadcast together. Numbers give two floats, arrays two float64 arrays
of the broadcast shape.

Raises ValueError for a value outside its domain, naming the argument,
the element's index and its value.

>>> norvex.poisson_interval(0, 3.0)
(0.0, 1.078274105528933)
>>> norvex.poisson_interval(4, 3.0, fix=False)
(0.0, 5.59734968077987)
)";

constexpr char sensitivity_doc[] = R"(poisson_sensitivity(b, cl=0.9, fix=True) -> average upper limit

The average upper limit that an experiment expecting background b and no
signal would report: the sum over n of P(n | b) times the upper end of
the interval for n, as fcpoisson computes it.

b    expected background: from 0 to 1e7
cl   confidence level, strictly between 0 and 1
fix  whether the upper ends summed are the published ones (True) or the
     raw ones (False), as in poisson_interval

b and cl broadcast together; numbers give a float, arrays a float64 array.
Each value sums thousands of intervals at large b: about 1.4 s at b = 1e7.

>>> norvex.poisson_sensitivity(3.0)
4.421045348987008
)";

constexpr char acceptance_doc[] = R"(poisson_acceptance(mu, b, cl=0.9) -> (n1, n2)

The acceptance set of a true signal mean mu >= 0 over a background b: the
counts n1 <= n <= n2, taken in decreasing likelihood ratio until they
hold probability cl. Drawn for every mu, they make the confidence belt.
The counts come back as floats (whole numbers), like every result.

mu  true signal mean: from 0 to 1e7
b   expected background: from 0 to 1e7
cl  confidence level, strictly between 0 and 1

Arguments broadcast together, as in poisson_interval.

>>> norvex.poisson_acceptance(1.0, 3.0)
(1.0, 7.0)
)";

fc::UpperEnd upper_end(bool fix) { return fix ? fc::UpperEnd::fixed : fc::UpperEnd::raw; }

py::object poisson_interval(py::handle n_value, py::handle b_value, py::handle cl_value, bool fix) {
    const ArrayArgument n = read_argument("n", n_value);
    const ArrayArgument b = read_argument("b", b_value);
    const ArrayArgument cl = read_argument("cl", cl_value);
    const fc::UpperEnd upper = upper_end(fix);
    const std::array<Checked, 3> checked{{{&n, count_problem}, {&b, background_problem}, {&cl, level_problem}}};
    return apply_elementwise<2>(checked, [upper](const std::array<double, 3>& in, std::array<double, 2>& out) {
        const fc::Interval interval =
            fc::poisson_interval(static_cast<std::int64_t>(in[0]), in[1], fc::level_with_content(in[2]), upper);
        out = {interval.lower, interval.upper};
        return true;
    });
}

py::object poisson_sensitivity(py::handle b_value, py::handle cl_value, bool fix) {
    const ArrayArgument b = read_argument("b", b_value);
    const ArrayArgument cl = read_argument("cl", cl_value);
    const fc::UpperEnd upper = upper_end(fix);
    const std::array<Checked, 2> checked{{{&b, background_problem}, {&cl, level_problem}}};
    return apply_elementwise<1>(checked, [upper](const std::array<double, 2>& in, std::array<double, 1>& out) {
        out = {fc::poisson_sensitivity(in[0], fc::level_with_content(in[1]), upper)};
        return true;
    });
}

py::object poisson_acceptance(py::handle mu_value, py::handle b_value, py::handle cl_value) {
    const ArrayArgument mu = read_argument("mu", mu_value);
    const ArrayArgument b = read_argument("b", b_value);
    const ArrayArgument cl = read_argument("cl", cl_value);
    const std::array<Checked, 3> checked{{{&mu, signal_problem}, {&b, background_problem}, {&cl, level_problem}}};
    return apply_elementwise<2>(checked, [](const std::array<double, 3>& in, std::array<double, 2>& out) {
        const fc::CountRange counts = fc::poisson_acceptance(in[0], in[1], fc::level_with_content(in[2]));
        out = {static_cast<double>(counts.n1), static_cast<double>(counts.n2)};
        return true;
    });
}

}  // namespace

void add_poisson_functions(py::module_& module) {
    using namespace pybind11::literals;
    // fix is a switch, not data: True or False (or numpy's bool), no array.
    module.def("poisson_interval", poisson_interval, interval_doc, "n"_a, "b"_a, "cl"_a = 0.9,
               py::arg("fix").noconvert() = true);
    module.def("poisson_sensitivity", poisson_sensitivity, sensitivity_doc, "b"_a, "cl"_a = 0.9,
               py::arg("fix").noconvert() = true);
    module.def("poisson_acceptance", poisson_acceptance, acceptance_doc, "mu"_a, "b"_a, "cl"_a = 0.9);
}

}  // namespace fcpy
