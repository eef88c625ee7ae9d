#pragma once

// The limits beside Feldman-Cousins's for a count whose background and
// efficiency are known only within their uncertainties (model/nuisance),
// n ~ Poisson(eff' mu + b'), and the expected limits of such an
// experiment. With both standard deviations zero each is the known
// background's limit of the mean eff mu, divided by eff. No I/O.

#include "model/limits/expected_limits.hpp"
#include "model/limits/limit_method.hpp"
#include "model/nuisance/nuisance.hpp"

#include <cstdint>

namespace fc {

// CLs with the nuisance integrated into both of its tails (the hybrid
// way): the mu at which E[P(N <= n0 | eff' mu + b')] / E[P(N <= n0 | b')]
// falls to 1 - cl.
double cls_upper_limit(std::int64_t n0, const Nuisance& nuisance, const Level& level);

// The flat-prior Bayesian limit with the estimates' pdfs as priors: the
// posterior of mu >= 0 is proportional to E[P(n0 | eff' mu + b')]. With
// a known efficiency it equals the hybrid CLs limit. A truncated Gaussian
// efficiency keeps a density at eff' = 0, under which the posterior falls
// only like 1/mu and cannot be normalised: refused (std::domain_error);
// a log-normal one answers.
double bayes_flat_upper_limit(std::int64_t n0, const Nuisance& nuisance, const Level& level);

// std::domain_error where a method refuses the estimates whatever the
// count: Roe-Woodroofe's with an uncertainty, the flat-prior Bayes with
// a truncated Gaussian efficiency. What a table checks before any cell.
void check_method_estimates(Method method, const Nuisance& nuisance);

// Any method's interval with the estimates: Feldman-Cousins's as
// poisson_interval(n0, nuisance, ...) gives it; CLs and Bayes as above,
// lower end 0; Roe-Woodroofe's only with both standard deviations zero
// (its conditioning has no published form with an uncertainty:
// std::domain_error). The domain of poisson_interval(n0, nuisance, ...).
Interval method_interval(Method method, std::int64_t n0, const Nuisance& nuisance, const Level& level,
                         UpperEnd upper = UpperEnd::fixed);

// The expected limits of an experiment expecting the background alone,
// the counts drawn from q(n | 0), the background integrated. Its mean is
// poisson_sensitivity(nuisance, ...)'s for Feldman-Cousins, bit for bit.
// `between` is called before each count's limit.
ExpectedLimits poisson_expected(const Nuisance& nuisance, const Level& level, Method method,
                                UpperEnd upper = UpperEnd::fixed, const BetweenSteps& between = {});

}  // namespace fc
