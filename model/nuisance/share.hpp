#pragma once

// One share of a count under the nuisance: the probabilities
// E[P(k | X)], k = 0, 1, 2, ..., of a count of mean X, with X fixed, a
// Gaussian truncated at 0 and renormalised, or a log-normal. The count of eff' mu + b' is
// the sum of the two shares' counts. Internal to the model.

#include "model/nuisance/law.hpp"
#include "model/nuisance/model.hpp"

#include <vector>

namespace fc::nuisance {

class Share {
public:
    // `reach`: the largest k expected to be asked for (more may be).
    Share(const Term& term, Count reach);

    // ln E[P(k | X)] for the next k, from 0 on; false where it cannot be
    // had to the model's accuracy (then nothing after it can either).
    bool next(double* log_p);

private:
    enum class Way { fixed, forward, backward, lognormal, none };

    bool fixed(Count k, double* log_p);
    bool forward(Count k, double* log_p);
    bool backward(Count k, double* log_p);
    bool lognormal(Count k, double* log_p);
    void find_ratios(Count through);

    Way way_;
    double value_ = 0, log_value_ = 0;  // fixed
    double m1_ = 0, s_ = 0, tau_ = 0;  // m' = m - s^2, s, tau = -m'/s
    double log_median_ = 0;            // log-normal: ln X = log_median + s Z
    std::vector<double> logs_;         // log-normal: the terms up to the reach
    double log_zero_ = 0;            // ln E[P(0 | X)]
    double before_ = 0, last_ = 0, scale_ = 0;  // forward: two terms, ln of their divisor
    std::vector<double> ratios_;     // backward: ratios[k] = term k / term k - 1
    double sum_ = 0;                 // backward: ln of the ratios taken
    Count k_ = 0;
};

}  // namespace fc::nuisance
