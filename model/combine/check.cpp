/*
 * Validates the channels and shared spread before an interval is computed. Each failure throws
 * std::domain_error naming the channel from 1 and the value, so the first failed check is the one
 * reported. combined_uncertain picks the domain: when any standard deviation is nonzero, every
 * channel must also fit the single uncertain count's tighter limits.
 */
#include "model/combine/combine.hpp"

#include <algorithm>
#include <cmath>
#include <charconv>
#include <string>

namespace fc {

namespace {

// The shortest text that reads back as v.
std::string number(double v) {
    char text[32];
    // With no format given, to_chars writes the shortest text that round-trips, and 32 characters
    // hold any double.
    const auto end = std::to_chars(text, text + sizeof text, v).ptr;
    return std::string(text, end);
}

[[noreturn]] void refuse(std::size_t i, const std::string& what) {
    // Users count channels from 1, so index 0 is reported as channel 1.
    throw std::domain_error("channel " + std::to_string(i + 1) + ": " + what);
}

}  // namespace

bool combined_uncertain(const std::vector<Channel>& channels, const CombinedSpread& spread) {
    if (spread.shared_sigma != 0) return true;
    for (const auto& c : channels)
        if (c.b_sigma != 0 || c.w_sigma != 0) return true;
    return false;
}

void check_channels(const std::vector<Channel>& channels, const CombinedSpread& spread) {
    if (channels.empty()) throw std::domain_error("no channels");
    // The range test is negated so that NaN fails too, since every comparison with NaN is false.
    if (!(spread.shared_sigma >= 0 && spread.shared_sigma <= combined_largest_shared_sigma))
        throw std::domain_error("shared sigma " + number(spread.shared_sigma) + " outside 0 to " +
                                number(combined_largest_shared_sigma));
    const bool uncertain = combined_uncertain(channels, spread);
    for (std::size_t i = 0; i < channels.size(); ++i) {
        const auto& c = channels[i];
        if (c.n < 0 || c.n > combined_largest_count)
            refuse(i, "count " + std::to_string(c.n) + " outside 0 to " + std::to_string(combined_largest_count));
        if (!(c.b >= 0 && c.b <= combined_largest_background))
            refuse(i, "background " + number(c.b) + " outside 0 to " + number(combined_largest_background));
        if (!(c.w >= combined_smallest_yield && c.w <= combined_largest_yield))
            refuse(i, "yield " + number(c.w) + " outside " + number(combined_smallest_yield) + " to " +
                          number(combined_largest_yield));
        if (!(c.b_sigma >= 0 && std::isfinite(c.b_sigma))) refuse(i, "b_sigma " + number(c.b_sigma) + " is not a finite number >= 0");
        if (!(c.w_sigma >= 0 && std::isfinite(c.w_sigma))) refuse(i, "w_sigma " + number(c.w_sigma) + " is not a finite number >= 0");
        // Once anything is uncertain, even channels whose own sigmas are 0 must meet the nuisance
        // limits below.
        if (!uncertain) continue;
        // each channel's own term is the single uncertain count's, on its domain
        if (c.n > nuisance_largest_count)
            refuse(i, "count " + std::to_string(c.n) + " above " + std::to_string(nuisance_largest_count) +
                          " (with an uncertainty)");
        if (c.b > nuisance_largest_background)
            refuse(i, "background " + number(c.b) + " above " + number(nuisance_largest_background) +
                          " (with an uncertainty)");
        // 10 b as the user writes it, whose product may round below
        const double largest = nuisance_largest_relative_sigma * (1 + 1e-12);
        // For b below 1 the bound scales 1, not b: b = 0.5 admits the same b_sigma as b = 1. b = 0
        // skips this check and is left to the log-normal test below.
        if (c.b > 0 && c.b_sigma > largest * std::max(c.b, 1.0))
            refuse(i, "b_sigma " + number(c.b_sigma) + (c.b >= 1 ? " above 10 b" : " above 10 (10 max(b, 1))"));
        if (c.w_sigma > largest * c.w) refuse(i, "w_sigma " + number(c.w_sigma) + " above 10 w");
        if (spread.pdf == NuisancePdf::lognormal && c.b == 0 && c.b_sigma > 0)
            refuse(i, "b_sigma " + number(c.b_sigma) + " needs b > 0: a log-normal background cannot have mean 0");
    }
}

}  // namespace fc
