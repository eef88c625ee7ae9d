// CLs and the flat-prior Bayesian limit with an uncertain background and
// efficiency, and their expected limits, against plain quadrature written
// out here: the tails and the posterior by Simpson's rule over the pdfs
// (tests/model/nuisance_brute_force.hpp) and over mu, each limit bisected.
// Nothing here shares the model's way of computing them (its search for
// the integrand's top, or the log-normal's 1/eff' weight folded into a
// moved efficiency).

#include "model/limits/bayes_flat.hpp"
#include "model/limits/cls.hpp"
#include "model/limits/nuisance_limits.hpp"
#include "model/nuisance/nuisance.hpp"
#include "nuisance_brute_force.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

namespace {

using fc::Method;
using fc::Nuisance;
using fc::NuisancePdf;
using fc::level_with_content;

constexpr int parts = 160;

brute_nuisance::Case case_of(const Nuisance& u) {
    return {u.b, u.b_sigma, u.eff, u.eff_sigma, u.pdf == NuisancePdf::lognormal};
}

// P(N <= n0 | lambda), term by term.
double summed_tail(int n0, double lambda) {
    double sum = 0;
    for (int k = 0; k <= n0; ++k) sum += brute_nuisance::poisson(k, lambda);
    return sum;
}

// E[w(eff') P(N <= n0 | eff' mu + b')] by Simpson over both pdfs.
double plain_tail(int n0, double mu, const Nuisance& u, const std::function<double(double)>& w) {
    const brute_nuisance::Case c = case_of(u);
    return brute_nuisance::expect(c.eff, c.eff_sigma, c.lognormal, [&](double e) {
        return w(e) * brute_nuisance::expect(c.b, c.b_sigma, c.lognormal, [&](double b) {
            return summed_tail(n0, e * mu + b);
        }, parts);
    }, parts);
}

// The largest mu at which f (decreasing) is still above `goal`, bisected.
double bisect_falling(const std::function<double(double)>& f, double goal) {
    double lo = 0, hi = 1;
    while (f(hi) > goal) hi *= 2;
    for (int i = 0; i < 45; ++i) {
        const double mid = 0.5 * (lo + hi);
        (f(mid) > goal ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

double plain_cls(int n0, const Nuisance& u, double cl) {
    const auto one = [](double) { return 1.0; };
    const double at_zero = plain_tail(n0, 0, u, one);
    return bisect_falling([&](double mu) { return plain_tail(n0, mu, u, one) / at_zero; }, 1 - cl);
}

// The posterior E[P(n0 | eff' mu + b')] of mu >= 0 holds, past U, the
// integral over mu of each Poisson term: E[P(N <= n0 | eff' U + b') /
// eff'] of E[P(N <= n0 | b') / eff'], each by Simpson over the pdfs.
double plain_bayes(int n0, const Nuisance& u, double cl) {
    const auto inverse = [](double e) { return 1 / e; };
    const double whole = plain_tail(n0, 0, u, inverse);
    return bisect_falling([&](double mu) { return plain_tail(n0, mu, u, inverse) / whole; }, 1 - cl);
}

struct LimitCase {
    int n0;
    Nuisance u;
    double cl;
};

const LimitCase cases[] = {
    {3, {1.8, 0.5, 0.42, 0.06, NuisancePdf::gauss}, 0.9},
    {1, {3.2, 0.8, 0.30, 0.05, NuisancePdf::gauss}, 0.9},
    {0, {2.0, 0.5, 1.0, 0.0, NuisancePdf::gauss}, 0.95},
    {5, {1.0, 0.0, 1.0, 0.4, NuisancePdf::gauss}, 0.9},
    {3, {1.8, 0.5, 0.42, 0.06, NuisancePdf::lognormal}, 0.9},
    {2, {4.0, 1.5, 1.0, 0.0, NuisancePdf::lognormal}, 0.68},
    {0, {30.0, 6.0, 1.0, 0.0, NuisancePdf::gauss}, 0.9},   // the tail from b' far below b
    {4, {10.0, 3.0, 2.0, 0.5, NuisancePdf::gauss}, 0.99},
};

TEST(NuisanceCls, MatchesPlainQuadrature) {
    for (const LimitCase& c : cases) {
        const double got = fc::cls_upper_limit(c.n0, c.u, level_with_content(c.cl));
        const double want = plain_cls(c.n0, c.u, c.cl);
        EXPECT_NEAR(got, want, 2e-7 * want) << c.n0 << " " << c.u.b << " +- " << c.u.b_sigma << " eff " << c.u.eff
                                            << " +- " << c.u.eff_sigma;
    }
}

TEST(NuisanceBayes, MatchesPlainPosteriorIntegral) {
    for (const LimitCase& c : cases) {
        if (c.u.pdf == NuisancePdf::gauss && c.u.eff_sigma > 0) continue;  // refused, below
        const double got = fc::bayes_flat_upper_limit(c.n0, c.u, level_with_content(c.cl));
        const double want = plain_bayes(c.n0, c.u, c.cl);
        EXPECT_NEAR(got, want, 2e-7 * want) << c.n0 << " " << c.u.b << " +- " << c.u.b_sigma << " eff " << c.u.eff
                                            << " +- " << c.u.eff_sigma;
    }
}

// With the efficiency known the posterior's tail is the hybrid ratio.
TEST(NuisanceBayes, EqualsClsWithAKnownEfficiency) {
    for (const LimitCase& c : cases) {
        if (c.u.eff_sigma > 0) continue;
        const fc::Level level = level_with_content(c.cl);
        EXPECT_NEAR(fc::bayes_flat_upper_limit(c.n0, c.u, level), fc::cls_upper_limit(c.n0, c.u, level), 1e-12);
    }
}

// A log-normal efficiency's 1/eff' weight: the wider it is, the further
// Bayes's limit lies above CLs's.
TEST(NuisanceBayes, LiesAboveClsWithAnUncertainEfficiency) {
    const Nuisance u{1.8, 0.5, 0.42, 0.06, NuisancePdf::lognormal};
    const fc::Level level = level_with_content(0.9);
    EXPECT_GT(fc::bayes_flat_upper_limit(3, u, level), fc::cls_upper_limit(3, u, level) + 0.1);
}

TEST(NuisanceLimits, MeetTheKnownLimitsAsTheSpreadsVanish) {
    const fc::Level level = level_with_content(0.9);
    // (a log-normal spread below 1e-5 is slow to integrate, so it stops there)
    for (const NuisancePdf pdf : {NuisancePdf::gauss, NuisancePdf::lognormal})
        for (const double sigma : pdf == NuisancePdf::gauss ? std::vector{1e-5, 1e-8} : std::vector{1e-3, 1e-5}) {
            const Nuisance u{1.8, sigma, 0.42, sigma, pdf};
            const Nuisance known{1.8, 0, 0.42, 0, pdf};
            const double cls = fc::cls_upper_limit(3, known, level);
            EXPECT_NEAR(fc::cls_upper_limit(3, u, level), cls, 100 * sigma * cls);
            EXPECT_NEAR(cls, fc::cls_upper_limit(3, 1.8, level) / 0.42, 1e-13 * cls);
            if (pdf == NuisancePdf::lognormal) {
                EXPECT_NEAR(fc::bayes_flat_upper_limit(3, u, level), fc::bayes_flat_upper_limit(3, 1.8, level) / 0.42,
                            100 * sigma * cls);
            }
        }
}

TEST(NuisanceLimits, RefuseWhatHasNoAnswer) {
    const fc::Level level = level_with_content(0.9);
    const Nuisance gauss_eff{1.8, 0.5, 0.42, 0.06, NuisancePdf::gauss};
    EXPECT_THROW(fc::bayes_flat_upper_limit(3, gauss_eff, level), std::domain_error);
    EXPECT_THROW(fc::method_interval(Method::rw, 3, Nuisance{1.8, 0.5}, level), std::domain_error);
    EXPECT_THROW(fc::method_interval(Method::rw, 3, Nuisance{1.8, 0, 1, 0.1}, level), std::domain_error);
    EXPECT_THROW(fc::poisson_expected(Nuisance{1.8, 0.5}, level, Method::rw), std::domain_error);
    EXPECT_THROW(fc::poisson_expected(gauss_eff, level, Method::bayes), std::domain_error);
    EXPECT_THROW(fc::cls_upper_limit(10'001, Nuisance{1.8, 0.5}, level), std::domain_error);
    EXPECT_THROW(fc::cls_upper_limit(-1, Nuisance{1.8, 0.5}, level), std::domain_error);
    EXPECT_THROW(fc::cls_upper_limit(3, Nuisance{1.8, 0.5}, level_with_content(1.0)), std::domain_error);
    EXPECT_THROW(fc::cls_upper_limit(3, Nuisance{1.8, std::nan("")}, level), std::domain_error);
    EXPECT_THROW(fc::cls_upper_limit(3, Nuisance{1.8, 0.5, 0}, level), std::domain_error);
    // a known efficiency scales Roe-Woodroofe's interval of eff mu
    const fc::Interval rw = fc::method_interval(Method::rw, 3, Nuisance{1.8, 0, 0.5}, level);
    EXPECT_EQ(rw.upper, fc::method_interval(Method::rw, 3, 1.8, level).upper / 0.5);
}

// The band's points read without sorting: for each tail probability the
// smallest limit whose outcomes at or below it hold that probability.
double plain_point(const std::vector<std::pair<double, double>>& outcomes, double p) {
    double best = INFINITY;
    for (const auto& [limit, ignored] : outcomes) {
        double held = 0;
        for (const auto& [other, q] : outcomes)
            if (other <= limit) held += q;
        if (held >= p * (1 - 1e-9)) best = std::min(best, limit);
    }
    return best;
}

TEST(NuisanceExpected, BandsMatchAPlainReading) {
    const fc::Level level = level_with_content(0.9);
    const struct {
        Nuisance u;
        Method method;
    } runs[] = {{{1.8, 0.5, 0.42, 0.06}, Method::cls},
                {{3.2, 0.8, 0.30, 0.05}, Method::cls},
                {{3.2, 0.8, 1.0, 0.0, NuisancePdf::lognormal}, Method::bayes},
                {{1.8, 0.5, 0.42, 0.06}, Method::fc}};
    for (const auto& run : runs) {
        const fc::ExpectedLimits got = fc::poisson_expected(run.u, level, run.method);
        std::vector<std::pair<double, double>> outcomes;
        double mean = 0, held = 0;
        for (int n = 0; held < 1 - 1e-9 && n < 100; ++n) {
            // the counts' law: the background's pdf integrated by Simpson
            const double q = brute_nuisance::q(n, 0, case_of(run.u), parts);
            const double limit = fc::method_interval(run.method, n, run.u, level).upper;
            outcomes.push_back({limit, q});
            mean += q * limit;
            held += q;
        }
        EXPECT_NEAR(got.mean, mean, 1e-8 * mean);
        const double probabilities[] = {0.02275013194817921, 0.15865525393145707, 0.5, 0.8413447460685429,
                                        0.9772498680518208};
        const double points[] = {got.minus2, got.minus1, got.median, got.plus1, got.plus2};
        for (int k = 0; k < 5; ++k) EXPECT_EQ(points[k], plain_point(outcomes, probabilities[k])) << k;
        EXPECT_LE(got.minus2, got.minus1);
        EXPECT_LT(got.minus1, got.plus1);
    }
}

TEST(NuisanceExpected, FeldmanCousinsMeanIsTheSensitivity) {
    const fc::Level level = level_with_content(0.9);
    for (const Nuisance& u : {Nuisance{1.8, 0.5, 0.42, 0.06}, Nuisance{3.2, 0.8, 0.30, 0.05}, Nuisance{0, 0.5}})
        EXPECT_EQ(fc::poisson_expected(u, level, Method::fc, fc::UpperEnd::raw).mean,
                  fc::poisson_sensitivity(u, level, fc::UpperEnd::raw));
}

TEST(NuisanceExpected, KnownEstimatesScaleTheKnownBands) {
    const fc::Level level = level_with_content(0.9);
    const fc::ExpectedLimits scaled = fc::poisson_expected(Nuisance{3, 0, 0.5}, level, Method::cls);
    const fc::ExpectedLimits known = fc::poisson_expected(3, level, Method::cls);
    EXPECT_EQ(scaled.median, known.median / 0.5);
    EXPECT_EQ(scaled.plus2, known.plus2 / 0.5);
    EXPECT_EQ(scaled.mean, known.mean / 0.5);
}

}  // namespace
