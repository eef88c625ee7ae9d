// The coverage of the Poisson intervals, C(mu) = the probability of the
// counts whose interval holds mu, as fcpoisson --coverage --mu prints it.

#include "python/elementwise.hpp"
#include "python/functions.hpp"

#include "model/poisson.hpp"

#include <algorithm>
#include <optional>
#include <string>

namespace fcpy {

namespace {

// The text fcpoisson gives for a coverage it refuses, or none.
std::optional<std::string> coverage_problem(double b, double mu) {
    const std::string refusal = fc::PoissonCoverage::refusal(b, mu);
    if (refusal.empty()) return std::nullopt;
    return "the coverage " + refusal;
}

// The intervals behind one background and level, kept while the elements
// that follow share them. C(mu) sums the same terms in the same order
// whatever the largest mean the intervals were made for, so one made for
// a larger mean answers a smaller one bit for bit; it is made for twice
// the mean asked, where that stays within bounds, so that a rising list
// of means builds it a few times, not once each.
class CoverageCache {
public:
    explicit CoverageCache(fc::UpperEnd upper) : upper_(upper) {}

    double at(double b, double mu, double cl) {
        if (const auto problem = coverage_problem(b, mu)) throw Refusal(*problem);
        if (!coverage_ || b != b_ || cl != cl_ || mu > mu_largest_) {
            const double wider = std::min(2 * mu, fc::poisson_largest_mean);
            mu_largest_ = coverage_problem(b, wider) ? mu : std::max(mu, wider);
            coverage_.emplace(b, fc::level_with_content(cl), upper_, mu_largest_);
            b_ = b;
            cl_ = cl;
        }
        return coverage_->at(mu);
    }

private:
    fc::UpperEnd upper_;
    std::optional<fc::PoissonCoverage> coverage_;
    double b_ = 0;
    double cl_ = 0;
    double mu_largest_ = 0;
};

py::object poisson_coverage(py::handle b, py::handle mu, py::handle cl, bool fix) {
    const std::array<Input, 3> inputs{{{"b", b, background_problem}, {"mu", mu, signal_problem}, {"cl", cl, level_problem}}};
    CoverageCache cache(fix ? fc::UpperEnd::fixed : fc::UpperEnd::raw);
    return apply_elementwise<1>(inputs, [&cache](const std::array<double, 3>& in, std::array<double, 1>& out) {
        out = {cache.at(in[0], in[1], in[2])};
        return true;
    });
}

}  // namespace

void add_poisson_coverage(py::module_& module) { module.def("poisson_coverage", poisson_coverage); }

}  // namespace fcpy
