#include "model/combine/ranked_above.hpp"

#include "model/poisson/ratio.hpp"

#include <algorithm>
#include <cmath>

namespace fc::combine {

RankedAbove::RankedAbove(const CountSpace& space, const Means& means, const std::vector<Count>& n0, double n0_distance)
    : space_(space), means_(means), n0_(n0), n0_distance_(n0_distance), log_saturated_(means.size()),
      gain_(means.size()), chance_(means.size()) {
    for (std::size_t i = 0; i < means.size(); ++i) {
        const auto& at = space.at[i];
        const std::size_t width = at.empty() ? 0 : 1 + *std::max_element(at.begin(), at.end());
        for (std::size_t j = 0; j < width; ++j)
            log_saturated_[i].push_back(log_saturated(space.first[i] + static_cast<Count>(j)));
    }
}

void RankedAbove::fill_tables(double mu_a, double mu_b) {
    for (std::size_t i = 0; i < means_.size(); ++i) {
        const double la = means_.lambda(i, mu_a), lb = means_.lambda(i, mu_b);
        const double n0 = static_cast<double>(n0_[i]);
        const double d0a = poisson::half_deviance(n0, la), d0b = poisson::half_deviance(n0, lb);
        auto& gain = gain_[i];
        auto& chance = chance_[i];
        gain.clear();
        chance.clear();
        const Count first = space_.first[i];
        for (std::size_t at = 0; at < log_saturated_[i].size(); ++at) {
            const Count k = first + static_cast<Count>(at);
            const double kd = static_cast<double>(k);
            const double log_sat = log_saturated_[i][at];
            const double da = poisson::half_deviance(kd, la), db = poisson::half_deviance(kd, lb);
            // a count equal to n0's adds nothing, even where D is infinite
            gain.push_back(k == n0_[i] ? 0.0 : std::min(d0a - da, d0b - db));
            chance.push_back(std::exp(log_sat - std::max(da, db)));
        }
    }
}

double RankedAbove::least(double mu_a, double mu_b, double enough) {
    fill_tables(mu_a, mu_b);
    const std::size_t channels = means_.size();
    const double offset = -n0_distance_ - tie_rounding;
    double sum = 0;
    for (std::size_t c = 0; c < space_.cells(); ++c) {
        double g = space_.distance[c] + offset;
        for (std::size_t i = 0; i < channels; ++i) g += gain_[i][space_.at[i][c]];
        if (!(g > 0)) continue;
        double p = 1;
        for (std::size_t i = 0; i < channels; ++i) p *= chance_[i][space_.at[i][c]];
        sum += p;
        if (sum >= enough) break;
    }
    return sum;
}

}  // namespace fc::combine
