/*
 * Sorts the statistics once; the critical value and both ends of its error interval are then read
 * from the sorted copy by rank.
 */
#include "model/scan/order_statistics.hpp"

#include <algorithm>
#include <cmath>

namespace fcscan {

std::size_t critical_rank(std::size_t toys, double cl) {
    const double rank = std::ceil(cl * static_cast<double>(toys));
    return std::clamp<std::size_t>(static_cast<std::size_t>(rank), 1, toys);
}

Critical critical_from(std::vector<double> statistics, double cl) {
    const std::size_t toys = statistics.size();
    std::sort(statistics.begin(), statistics.end());
    const std::size_t rank = critical_rank(toys, cl);
    // With 100 toys and cl 0.5: rank 50, spread round(sqrt(25)) = 5, so ranks 45 and 55.
    const auto spread = static_cast<std::size_t>(std::llround(std::sqrt(static_cast<double>(toys) * cl * (1 - cl))));
    const std::size_t low = rank > spread ? rank - spread : 1;
    const std::size_t high = std::min(toys, rank + spread);
    return Critical{statistics[rank - 1], 0.5 * (statistics[high - 1] - statistics[low - 1])};
}

}  // namespace fcscan
