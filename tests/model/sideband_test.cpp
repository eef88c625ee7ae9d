// A background measured in a sideband (m counts in tau times the signal
// region): the model's q, tails, intervals and limits against plain
// quadrature over the Gamma pdf written out here, and against the known
// background as the sideband grows.

#include "model/limits/nuisance_limits.hpp"
#include "model/nuisance/nuisance.hpp"
#include "model/poisson/poisson.hpp"
#include "tests/model/nuisance_brute_force.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <numeric>
#include <stdexcept>
#include <vector>

namespace {

// ---- the plain construction -------------------------------------------

double poisson(int n, double lambda) {
    if (lambda <= 0) return n == 0 ? 1.0 : 0.0;
    return std::exp(n * std::log(lambda) - lambda - std::lgamma(n + 1.0));
}

double simpson(const std::function<double(double)>& f, double lo, double hi, int parts) {
    const double h = (hi - lo) / parts;
    double sum = f(lo) + f(hi);
    for (int i = 1; i < parts; ++i) sum += f(lo + i * h) * (i % 2 ? 4 : 2);
    return sum * h / 3;
}

// E[g(b')] for b' ~ Gamma(m + 1, rate tau): its density written out,
// integrated from 0 to 20 standard deviations past the mean and on past
// `reach`, where g may pull the integrand's top out to; Simpson's rule at
// a step of a fortieth of the narrower of the density and e^(-b'), and
// at half that, the two combined by Richardson's rule.
double over_gamma(int m, double tau, double reach, const std::function<double(double)>& g, double per_width = 40) {
    const double shape = m + 1.0, mean = shape / tau, sd = std::sqrt(shape) / tau;
    const auto density = [&](double x) {
        if (x <= 0) return m == 0 ? tau : 0.0;
        return std::exp(shape * std::log(tau) + m * std::log(x) - tau * x - std::lgamma(shape));
    };
    const double hi = mean + 20 * sd + 3 * reach + 30;
    const int parts = 2 * static_cast<int>(std::ceil(hi / (std::min(sd, 1 / (1 + tau)) / per_width) / 2));
    const auto f = [&](double x) { return g(x) * density(x); };
    const double coarse = simpson(f, 0, hi, parts), fine = simpson(f, 0, hi, 2 * parts);
    return fine + (fine - coarse) / 15;
}

// E[g(eff')] for a Gaussian eff' truncated at 0, or a log-normal of that
// mean and sd: Simpson's rule at 400 and 800 parts, combined by
// Richardson's rule.
double over_efficiency(double eff, double sigma, bool lognormal, const std::function<double(double)>& g,
                       int parts = 400) {
    if (sigma == 0) return g(eff);
    const auto normal = [](double z) { return std::exp(-0.5 * z * z) / std::sqrt(2 * M_PI); };
    const auto refined = [parts](const std::function<double(double)>& f, double lo, double hi) {
        const double coarse = simpson(f, lo, hi, parts), fine = simpson(f, lo, hi, 2 * parts);
        return fine + (fine - coarse) / 15;
    };
    if (lognormal) {
        const double s = std::sqrt(std::log1p(sigma * sigma / (eff * eff))), m = std::log(eff) - s * s / 2;
        return refined([&](double v) { return g(std::exp(v)) * normal((v - m) / s) / s; }, m - 12 * s, m + 12 * s);
    }
    const double held = 0.5 * std::erfc(-eff / sigma / std::sqrt(2.0));
    return refined([&](double e) { return g(e) * normal((e - eff) / sigma) / sigma; }, std::max(0.0, eff - 12 * sigma),
                   eff + 12 * sigma) /
           held;
}

struct Plain {
    int m;
    double tau, eff = 1, eff_sigma = 0;
    bool lognormal = false;
    // coarser steps, for the limits' many tails and the belt's many q:
    // Richardson's rule keeps them to 1e-9
    bool coarse = false;

    double q(int n, double mu) const {
        return over_efficiency(eff, eff_sigma, lognormal, [&](double e) {
            return over_gamma(m, tau, n, [&](double b) { return poisson(n, e * mu + b); }, coarse ? 8 : 40);
        });
    }
    double at_most(int k, double mu) const { return tail_over_eff(k, mu, false); }

    // The flat prior's posterior mass above mu, unnormalised: the integral
    // over mu' > mu of P(n0 | e mu' + b) is P(N <= n0 | e mu + b) / e.
    double posterior_above(int n0, double mu) const { return tail_over_eff(n0, mu, true); }

private:
    double tail_over_eff(int k, double mu, bool per_eff) const {
        return over_efficiency(
            eff, eff_sigma, lognormal,
            [&](double e) {
                const double tail = over_gamma(
                    m, tau, k,
                    [&](double b) {
                        double sum = 0;
                        for (int n = 0; n <= k; ++n) sum += poisson(n, e * mu + b);
                        return sum;
                    },
                    coarse ? 8 : 40);
                return per_eff ? tail / e : tail;
            },
            coarse ? 60 : 400);
    }
};

fc::Nuisance sideband(int m, double tau, double eff = 1, double eff_sigma = 0, bool lognormal = false) {
    fc::Nuisance u;
    u.sideband = m;
    u.tau = tau;
    u.eff = eff;
    u.eff_sigma = eff_sigma;
    u.pdf = lognormal ? fc::NuisancePdf::lognormal : fc::NuisancePdf::gauss;
    return u;
}

const fc::Level cl90 = fc::level_with_content(0.9);

// ---- q and its tail against the quadrature ------------------------------

TEST(Sideband, ProbabilityMatchesQuadratureOverTheGammaPdf) {
    struct Case {
        int m;
        double tau, eff, eff_sigma;
        bool lognormal;
    };
    const Case cases[] = {{10, 5, 1, 0, false},   {0, 1, 1, 0, false},    {3, 0.5, 0.42, 0, false},
                          {40, 20, 1, 0, false},  {10, 5, 0.42, 0.06, false}, {10, 5, 0.3, 0.05, true},
                          {0, 0.2, 1, 0.3, false}};
    double worst = 0;
    for (const Case& c : cases) {
        const Plain plain{c.m, c.tau, c.eff, c.eff_sigma, c.lognormal};
        const fc::Nuisance u = sideband(c.m, c.tau, c.eff, c.eff_sigma, c.lognormal);
        // the efficiency's quadrature costs the plain sum its hundreds of
        // nodes: fewer points there
        const bool known = c.eff_sigma == 0;
        for (const int n : known ? std::vector<int>{0, 1, 4, 9, 17} : std::vector<int>{1, 9})
            for (const double mu : known ? std::vector<double>{0.0, 0.7, 3.0, 11.0} : std::vector<double>{0.7, 11.0}) {
                const double want = plain.q(n, mu), got = fc::nuisance_probability(n, mu, u);
                const double rel = std::fabs(got - want) / want;
                worst = std::max(worst, rel);
                EXPECT_LT(rel, 1e-10) << "m " << c.m << " tau " << c.tau << " eff_sigma " << c.eff_sigma << " n " << n
                                     << " mu " << mu << ": " << got << " against " << want;
            }
    }
    std::printf("largest relative difference of q from the plain quadrature: %.3g\n", worst);
}

// The law of N at mu = 0 sums to 1 and its mean is (m + 1) / tau, the
// Gamma's mean: the count tail the expected limits draw from.
TEST(Sideband, BackgroundCountLawHoldsItsMean) {
    for (const auto& [m, tau] : std::vector<std::pair<int, double>>{{10, 5}, {0, 0.3}, {200, 40}}) {
        const fc::Nuisance u = sideband(m, tau);
        double total = 0, mean = 0;
        for (int n = 0; n < 2000; ++n) {
            const double p = fc::nuisance_probability(n, 0, u);
            total += p;
            mean += n * p;
        }
        EXPECT_NEAR(total, 1, 1e-12) << m << " " << tau;
        EXPECT_NEAR(mean, (m + 1) / tau, 1e-9 * (m + 1) / tau) << m << " " << tau;
    }
}

// ---- limits: CLs and Bayes from the plain tails --------------------------

// The mu at which f falls to `goal`, f falling: bracketed, then bisected.
double falling_to(const std::function<double(double)>& f, double goal) {
    double lo = 0, hi = 1;
    while (f(hi) > goal) lo = hi, hi *= 2;
    for (int i = 0; i < 36; ++i) {
        const double mid = 0.5 * (lo + hi);
        (f(mid) > goal ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

TEST(Sideband, ClsAndBayesMatchThePlainTails) {
    struct Case {
        int n0, m;
        double tau, eff, eff_sigma;
        bool lognormal;
    };
    for (const Case& c : {Case{4, 10, 5, 1, 0, false}, Case{0, 10, 5, 1, 0, false}, Case{7, 3, 1, 0.5, 0, false},
                          Case{4, 10, 5, 0.42, 0.06, true}}) {
        // (a known efficiency makes the two limits one; the log-normal one
        // weights the posterior by 1 / eff')
        const Plain plain{c.m, c.tau, c.eff, c.eff_sigma, c.lognormal, true};
        const fc::Nuisance u = sideband(c.m, c.tau, c.eff, c.eff_sigma, c.lognormal);
        const double at_zero = plain.at_most(c.n0, 0);
        const double cls = falling_to([&](double mu) { return plain.at_most(c.n0, mu) / at_zero; }, 0.1);
        EXPECT_NEAR(fc::cls_upper_limit(c.n0, u, cl90), cls, 1e-7 * cls) << c.n0 << " " << c.m;
        const double whole = plain.posterior_above(c.n0, 0);
        const double bayes = falling_to([&](double mu) { return plain.posterior_above(c.n0, mu) / whole; }, 0.1);
        EXPECT_NEAR(fc::bayes_flat_upper_limit(c.n0, u, cl90), bayes, 1e-7 * bayes) << c.n0 << " " << c.m;
    }
}

// ---- the Feldman-Cousins interval from a plain belt ----------------------

// Sets by sorting the counts by R = q / max over mu of q, on a fine mu
// grid with every change of n0's membership bisected.
class PlainBelt {
public:
    PlainBelt(const Plain& plain, double cl) : plain_(plain), cl_(cl) {}

    double best(int n) {
        if (auto found = best_.find(n); found != best_.end()) return found->second;
        double best_mu = 0, best_q = plain_.q(n, 0);
        for (double mu = 0.25; mu <= n + 5; mu += 0.25)
            if (const double v = plain_.q(n, mu); v > best_q) best_q = v, best_mu = mu;
        double lo = std::max(0.0, best_mu - 0.25), hi = best_mu + 0.25;
        for (int i = 0; i < 50; ++i) {
            const double a = hi - 0.618 * (hi - lo), b = lo + 0.618 * (hi - lo);
            if (plain_.q(n, a) < plain_.q(n, b))
                lo = a;
            else
                hi = b;
        }
        return best_[n] = std::max(best_q, plain_.q(n, 0.5 * (lo + hi)));
    }

    bool member(int n0, double mu) {
        const int last = static_cast<int>(mu + 3 + 10 * std::sqrt(mu + 8) + 10);
        std::vector<double> prob(last + 1), ratio(last + 1);
        for (int n = 0; n <= last; ++n) prob[n] = plain_.q(n, mu), ratio[n] = prob[n] / best(n);
        return brute_nuisance::in_sorted_set(n0, cl_, prob, ratio);
    }

    fc::Interval interval(int n0, double top) {
        double lower = -1, upper = -1, previous = 0;
        bool was = member(n0, 0);
        if (was) lower = 0;
        for (double mu = 0.2; mu <= top; mu += 0.2) {
            const bool is = member(n0, mu);
            if (is != was) {
                double in = is ? mu : previous, out = is ? previous : mu;
                for (int i = 0; i < 31; ++i) {
                    const double mid = 0.5 * (in + out);
                    (member(n0, mid) ? in : out) = mid;
                }
                if (is && lower < 0) lower = in;
                if (!is) upper = in;
            }
            was = is;
            previous = mu;
        }
        return {lower, upper};
    }

private:
    Plain plain_;
    double cl_;
    std::map<int, double> best_;
};

TEST(Sideband, FeldmanCousinsIntervalMatchesAPlainBelt) {
    struct Case {
        int n0, m;
        double tau;
    };
    for (const Case& c : {Case{4, 10, 5}, Case{0, 10, 5}}) {
        PlainBelt belt(Plain{c.m, c.tau, 1, 0, false, true}, 0.9);
        const fc::Interval want = belt.interval(c.n0, c.n0 + 15.0);
        const fc::Interval got = fc::poisson_interval(c.n0, sideband(c.m, c.tau), cl90);
        EXPECT_NEAR(got.lower, want.lower, 1e-7) << c.n0 << " " << c.m << " " << c.tau;
        EXPECT_NEAR(got.upper, want.upper, 1e-7) << c.n0 << " " << c.m << " " << c.tau;
    }
}

// ---- the known background as the sideband grows -------------------------

// With m / tau = b fixed, b' narrows about b (its sd sqrt(b / tau)) and
// every method's answer meets the known background's at b. The table
// printed shows the distance shrinking; for small tau b' ~ Gamma(m + 1,
// tau) has mean (m + 1) / tau, above b, and counts' steps move the ends
// either way.
TEST(Sideband, MeetsTheKnownBackgroundAsTheSidebandGrows) {
    const double b = 2;
    const int n0 = 4;
    const fc::Interval known = fc::poisson_interval(n0, b, cl90, fc::UpperEnd::raw);
    const double known_cls = fc::method_interval(fc::Method::cls, n0, b, cl90).upper;
    const double known_bayes = fc::method_interval(fc::Method::bayes, n0, b, cl90).upper;
    std::printf("n0 = %d, b = m / tau = %g, 90 %%: known [%.6f, %.6f] cls %.6f bayes %.6f\n", n0, b, known.lower,
                known.upper, known_cls, known_bayes);
    std::printf("%8s %8s %12s %12s %12s %12s\n", "tau", "m", "fc lower", "fc upper", "cls", "bayes");
    double previous = INFINITY;
    for (const double tau : {1.0, 10.0, 100.0, 1000.0, 5000.0}) {
        const fc::Nuisance u = sideband(static_cast<int>(b * tau), tau);
        const fc::Interval fc_interval = fc::poisson_interval(n0, u, cl90);
        const double cls = fc::cls_upper_limit(n0, u, cl90), bayes = fc::bayes_flat_upper_limit(n0, u, cl90);
        std::printf("%8g %8ld %12.6f %12.6f %12.6f %12.6f\n", tau, static_cast<long>(u.sideband), fc_interval.lower, fc_interval.upper, cls,
                    bayes);
        const double distance = std::max({std::fabs(fc_interval.lower - known.lower), std::fabs(fc_interval.upper - known.upper),
                                          std::fabs(cls - known_cls), std::fabs(bayes - known_bayes)});
        // from tau = 100 on (b' within 0.15 of b) the distance shrinks
        if (tau >= 100) {
            EXPECT_LT(distance, previous) << tau;
            previous = distance;
        }
    }
    EXPECT_LT(previous, 2e-3);
}

// ---- coverage: both counts drawn -----------------------------------------

// The coverage summed over (n, m) against the same sum written plainly,
// with the model's intervals: what is checked is the double sum and its
// cuts. And a coverage that must be high: at mu = 0 with cl near 1.
TEST(Sideband, CoverageSumsOverBothCounts) {
    fc::Nuisance truth;
    truth.b = 2;
    truth.tau = 5;
    const fc::SidebandCoverage coverage(truth, cl90);
    std::map<std::pair<int, int>, fc::Interval> intervals;
    for (int m = 0; m <= 32; ++m)
        for (int n = 0; n <= 22; ++n) intervals[{m, n}] = fc::poisson_interval(n, sideband(m, 5), cl90, fc::UpperEnd::raw);
    for (const double mu : {0.5, 3.0}) {
        double want = 0;
        for (int m = 0; m <= 32; ++m) {
            double held = 0;
            for (int n = 0; n <= 22; ++n) {
                const fc::Interval i = intervals[{m, n}];
                if (i.lower <= mu && mu <= i.upper) held += poisson(n, mu + 2);
            }
            want += poisson(m, 10) * held;
        }
        EXPECT_NEAR(coverage.at(mu), want, 1e-6) << mu;
        EXPECT_GT(want, 0.8);
    }
}

// ---- the domain ---------------------------------------------------------

TEST(Sideband, RefusesValuesOutsideItsDomainNamingThem) {
    struct Case {
        std::int64_t m;
        double tau, b, b_sigma;
        const char* named;
    };
    const Case cases[] = {{10, -1, 0, 0, "tau -1"},        {10, NAN, 0, 0, "tau nan"},
                          {10, INFINITY, 0, 0, "tau inf"}, {-1, 5, 0, 0, "b_sideband -1"},
                          {10001, 5, 0, 0, "b_sideband 10001"}, {10, 5, 2, 0, "b 2"},
                          {10, 5, 0, 0.5, "b_sigma 0.5"},  {10, 1e-4, 0, 0, "tau 0.0001"},
                          {0, 5e-324, 0, 0, "tau 4.94"}};
    for (const Case& c : cases) {
        fc::Nuisance u;
        u.sideband = c.m;
        u.tau = c.tau;
        u.b = c.b;
        u.b_sigma = c.b_sigma;
        try {
            fc::poisson_interval(3, u, cl90);
            ADD_FAILURE() << "answered " << c.named;
        } catch (const std::domain_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
        }
    }
    // the edges of the domain are answered
    for (const auto& [m, tau] : std::vector<std::pair<int, double>>{{0, 1e300}, {0, 0.01}, {10000, 1000.0}}) {
        const fc::Interval i = fc::poisson_interval(2, sideband(m, tau), cl90);
        EXPECT_TRUE(std::isfinite(i.upper) && i.upper > i.lower) << m << " " << tau;
    }
}

}  // namespace
