#include "model/combine/ranked_above.hpp"

#include "model/poisson/ratio.hpp"

#include <algorithm>
#include <cmath>

namespace fc::combine {

RankedAbove::RankedAbove(const CountSpace& space, const Means& means, const std::vector<Count>& n0, double n0_distance)
    : space_(space), means_(means), n0_(n0), n0_distance_(n0_distance), log_saturated_(means.size()),
      terms_(means.size()) {
    for (std::size_t i = 0; i < means.size(); ++i) {
        const auto& at = space.at[i];
        const std::size_t width = at.empty() ? 0 : 1 + *std::max_element(at.begin(), at.end());
        for (std::size_t j = 0; j < width; ++j)
            log_saturated_[i].push_back(log_saturated(space.first[i] + static_cast<Count>(j)));
    }
}

void RankedAbove::fill_tables(double mu_a, double mu_b) {
    for (std::size_t i = 0; i < means_.size(); ++i) {
        const double la = means_.lambda(i, mu_a), lb = means_.lambda(i, mu_b), w = means_.w[i];
        const double n0 = static_cast<double>(n0_[i]);
        const double d0a = poisson::half_deviance(n0, la), d0b = poisson::half_deviance(n0, lb);
        auto& terms = terms_[i];
        terms.clear();
        const Count first = space_.first[i];
        for (std::size_t at = 0; at < log_saturated_[i].size(); ++at) {
            const Count k = first + static_cast<Count>(at);
            const double kd = static_cast<double>(k);
            const double log_sat = log_saturated_[i][at];
            const double da = poisson::half_deviance(kd, la), db = poisson::half_deviance(kd, lb);
            const double dm = poisson::half_deviance(kd, std::clamp(kd, la, lb));
            Term t;
            // a count equal to n0's adds nothing, even where D is infinite
            t.gain = k == n0_[i] ? 0.0 : std::min(d0a - da, d0b - db);
            t.at_a = std::exp(log_sat - da);
            t.at_b = std::exp(log_sat - db);
            t.most = std::exp(log_sat - dm);
            t.slope_a = la > 0 ? kd * w / la - w : (k == 0 ? -w : 0.0);
            t.slope_b = lb > 0 ? kd * w / lb - w : (k == 0 ? -w : 0.0);
            t.bend = la > 0 ? kd * w * w / (la * la) : 0.0;
            terms.push_back(t);
        }
    }
}

// Two bounds from one pass over the cells surely above all over the
// stretch (a fixed set A, whatever the cells crossing n0 do):
//  - each cell's least probability at either end, the product of its
//    channels' (first order in the stretch's width);
//  - the smaller of P(A) at the two ends, less h^2 / 8 times a bound on
//    |P(A)''| over the stretch (second order, for a stretch where P(A)
//    lies close to cl): P(n)'' = P(n) (u^2 - v) with
//    u = sum_i w_i (n_i / lambda_i - 1), falling in mu, and
//    v = sum_i n_i w_i^2 / lambda_i^2, falling too; so
//    |P(n)''| <= max P(n) (max(u_a^2, u_b^2) + v_a).
double RankedAbove::least(double mu_a, double mu_b, double enough) {
    fill_tables(mu_a, mu_b);
    const std::size_t channels = means_.size();
    const double offset = -n0_distance_ - tie_rounding;
    const double reach = (mu_b - mu_a) * (mu_b - mu_a) / 8;
    double least_sum = 0, sum_a = 0, sum_b = 0, bend = 0;
    const auto bound = [&] { return std::max(least_sum, std::min(sum_a, sum_b) - reach * bend); };
    const auto add = [&](std::size_t c) {
        double g = space_.distance[c] + offset;
        for (std::size_t i = 0; i < channels; ++i) g += terms_[i][space_.at[i][c]].gain;
        if (!(g > 0)) return false;
        double pa = 1, pb = 1, most = 1, ua = 0, ub = 0, v = 0;
        for (std::size_t i = 0; i < channels; ++i) {
            const Term& t = terms_[i][space_.at[i][c]];
            pa *= t.at_a;
            pb *= t.at_b;
            most *= t.most;
            ua += t.slope_a;
            ub += t.slope_b;
            v += t.bend;
        }
        least_sum += std::min(pa, pb);
        sum_a += pa;
        sum_b += pb;
        bend += most * (std::max(ua * ua, ub * ub) + v);
        return least_sum >= enough;
    };
    if (const auto* cells = space_.cells_for(mu_a, mu_b)) {
        for (const std::uint32_t c : *cells)
            if (add(c)) break;
    } else {
        for (std::size_t c = 0; c < space_.cells(); ++c)
            if (add(c)) break;
    }
    return bound();
}

}  // namespace fc::combine
