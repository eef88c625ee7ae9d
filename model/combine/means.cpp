/*
 * Copies each channel's yield and background in channel order and totals the yields.
 */
#include "model/combine/best_mean.hpp"

namespace fc::combine {

Means::Means(const std::vector<Channel>& channels) : total_yield(0) {
    for (const auto& channel : channels) {
        w.push_back(channel.w);
        b.push_back(channel.b);
        total_yield += channel.w;
    }
}

}  // namespace fc::combine
