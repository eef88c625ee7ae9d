// The coverage of the Poisson intervals, C(mu) = the probability of the
// counts whose interval holds mu, as fcpoisson --coverage --mu prints it.

#include "python/elementwise.hpp"
#include "python/functions.hpp"
#include "python/method_names.hpp"
#include "python/nuisance_names.hpp"

#include "model/limits/limit_method.hpp"
#include "model/poisson/poisson.hpp"
#include "model/nuisance/nuisance.hpp"

#include <algorithm>
#include <cstdint>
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
    CoverageCache(fc::UpperEnd upper, fc::Method method) : upper_(upper), method_(method) {}

    double at(double b, double mu, double cl) {
        if (const auto problem = coverage_problem(b, mu)) throw Refusal(*problem);
        if (!coverage_ || b != b_ || cl != cl_ || mu > mu_largest_) {
            const double wider = std::min(2 * mu, fc::poisson_largest_mean);
            mu_largest_ = coverage_problem(b, wider) ? mu : std::max(mu, wider);
            const fc::Level level = fc::level_with_content(cl);
            if (method_ == fc::Method::fc)
                coverage_.emplace(b, level, upper_, mu_largest_);
            else
                coverage_.emplace(b, mu_largest_,
                                  [&](std::int64_t n) { return fc::method_interval(method_, n, b, level, upper_); });
            b_ = b;
            cl_ = cl;
        }
        return coverage_->at(mu);
    }

private:
    fc::UpperEnd upper_;
    fc::Method method_;
    std::optional<fc::PoissonCoverage> coverage_;
    double b_ = 0;
    double cl_ = 0;
    double mu_largest_ = 0;
};

// Under the nuisance: each count's ends across the estimates, kept while
// the elements that follow share the truth and the level.
class NuisanceCoverageCache {
public:
    explicit NuisanceCoverageCache(NuisanceChoice choice) : choice_(choice) {}

    double at(const fc::Nuisance& truth, double mu, double cl) {
        if (!coverage_ || !same(truth, truth_) || cl != cl_) {
            coverage_.emplace(truth, fc::level_with_content(cl), stop_if_interrupted);
            truth_ = truth;
            cl_ = cl;
        }
        return coverage_->at(mu);
    }

    const NuisanceChoice& choice() const { return choice_; }

private:
    static bool same(const fc::Nuisance& a, const fc::Nuisance& b) {
        return a.b == b.b && a.b_sigma == b.b_sigma && a.eff == b.eff && a.eff_sigma == b.eff_sigma;
    }

    NuisanceChoice choice_;
    std::optional<fc::NuisanceCoverage> coverage_;
    fc::Nuisance truth_;
    double cl_ = 0;
};

// With a sideband of tau: both counts drawn about the true b, the
// intervals kept while the elements that follow share b, eff and level.
class SidebandCoverageCache {
public:
    double at(const fc::Nuisance& truth, double mu, double cl) {
        if (!coverage_ || truth.b != truth_.b || truth.eff != truth_.eff || truth.tau != truth_.tau || cl != cl_) {
            coverage_.emplace(truth, fc::level_with_content(cl), stop_if_interrupted);
            truth_ = truth;
            cl_ = cl;
        }
        return coverage_->at(mu);
    }

private:
    std::optional<fc::SidebandCoverage> coverage_;
    fc::Nuisance truth_;
    double cl_ = 0;
};

// An element with an uncertainty takes the estimate drawn about its truth
// (fcpoisson --coverage --b-sigma or --eff-sigma); with none, a known
// efficiency scales the mean: the known coverage at eff mu.
py::object poisson_coverage(py::handle b, py::handle mu, py::handle cl, bool fix, const std::string& method,
                            py::handle b_sigma, py::handle eff, py::handle eff_sigma, const std::string& pdf,
                            const std::string& ordering,
                            std::int64_t sideband, double tau) {
    const auto inputs = with_estimates<3>(
        {{{"b", b, background_problem}, {"mu", mu, signal_problem}, {"cl", cl, level_problem}}}, b_sigma, eff, eff_sigma);
    CoverageCache known(fix ? fc::UpperEnd::fixed : fc::UpperEnd::raw, method_named(method));
    NuisanceCoverageCache uncertain{NuisanceChoice(pdf, ordering, sideband, tau)};
    SidebandCoverageCache measured;
    return apply_elementwise<1>(inputs, [&](const std::array<double, 6>& in, std::array<double, 1>& out) {
        const fc::Nuisance truth = uncertain.choice().with(in[0], in[3], in[4], in[5]);
        if (fc::has_sideband(truth)) {
            out = {measured.at(truth, in[1], in[2])};
            return true;
        }
        out = {truth.b_sigma > 0 || truth.eff_sigma > 0 ? uncertain.at(truth, in[1], in[2])
                                                        : known.at(in[0], truth.eff * in[1], in[2])};
        return true;
    });
}

}  // namespace

void add_poisson_coverage(py::module_& module) { module.def("poisson_coverage", poisson_coverage); }

}  // namespace fcpy
