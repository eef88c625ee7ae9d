// The Gaussian model's functions: intervals for a measured mean, and the
// acceptance intervals that draw its belt.

#include "python/elementwise.hpp"
#include "python/functions.hpp"

#include "model/gauss.hpp"

#include <cmath>

namespace fcpy {

namespace {

constexpr char interval_doc[] = R"(gauss_interval(x, sigma, cl=0.9) -> (lower, upper)

The Feldman-Cousins confidence interval for the mean mu >= 0 of a
Gaussian, from a measured x and its standard deviation sigma: the same
ends as fcgauss prints, bit for bit.

x      measured value: finite
sigma  standard deviation of x: finite and > 0
cl     confidence level, strictly between 0 and 1 (0.9 is 90 %)

Each argument is a number, a list or an array of any shape; they
broadcast together. Numbers give two floats, arrays two float64 arrays
of the broadcast shape.

Raises ValueError for a value outside its domain, naming the argument,
the element's index and its value, and for an x and sigma whose interval
would end beyond the largest double (fcgauss refuses those too).

>>> norvex.gauss_interval(1.2, 0.5)
(0.43426545351790474, 2.0224268134757364)
)";

constexpr char acceptance_doc[] = R"(gauss_acceptance(mu, cl=0.9) -> (x1, x2)

The acceptance interval of a true mean mu >= 0 of a Gaussian of standard
deviation 1: the values x1 <= x <= x2 of highest likelihood ratio that
hold probability cl. Drawn for every mu, they make the confidence belt;
x1 is -inf at mu = 0, where every x < 0 belongs (below cl = 0.5 the
interval there is [-q, 0], the limit of small mu).

mu  true mean: finite and >= 0
cl  confidence level, strictly between 0 and 1

Arguments broadcast together, as in gauss_interval.
)";

bool gauss_interval_kernel(const std::array<double, 3>& in, std::array<double, 2>& out) {
    const fc::Interval interval = fc::measured_interval(in[0], in[1], fc::level_with_content(in[2]));
    out = {interval.lower, interval.upper};
    return std::isfinite(interval.lower) && std::isfinite(interval.upper);
}

bool gauss_acceptance_kernel(const std::array<double, 2>& in, std::array<double, 2>& out) {
    const fc::Acceptance acceptance = fc::acceptance_interval(in[0], fc::level_with_content(in[1]));
    out = {acceptance.x1, acceptance.x2};
    return true;
}

py::object gauss_interval(py::handle x_value, py::handle sigma_value, py::handle cl_value) {
    const ArrayArgument x = read_argument("x", x_value);
    const ArrayArgument sigma = read_argument("sigma", sigma_value);
    const ArrayArgument cl = read_argument("cl", cl_value);
    const std::array<Checked, 3> checked{{{&x, real_problem}, {&sigma, positive_problem}, {&cl, level_problem}}};
    return apply_elementwise<2>(checked, gauss_interval_kernel, "an end of the interval lies beyond the largest double");
}

py::object gauss_acceptance(py::handle mu_value, py::handle cl_value) {
    const ArrayArgument mu = read_argument("mu", mu_value);
    const ArrayArgument cl = read_argument("cl", cl_value);
    const std::array<Checked, 2> checked{{{&mu, mean_problem}, {&cl, level_problem}}};
    return apply_elementwise<2>(checked, gauss_acceptance_kernel);
}

}  // namespace

void add_gauss_functions(py::module_& module) {
    using namespace pybind11::literals;
    module.def("gauss_interval", gauss_interval, interval_doc, "x"_a, "sigma"_a, "cl"_a = 0.9);
    module.def("gauss_acceptance", gauss_acceptance, acceptance_doc, "mu"_a, "cl"_a = 0.9);
}

}  // namespace fcpy
