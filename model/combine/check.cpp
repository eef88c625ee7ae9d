#include "model/combine/combine.hpp"

#include <cmath>
#include <charconv>
#include <string>

namespace fc {

namespace {

// The shortest text that reads back as v.
std::string number(double v) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, v).ptr;
    return std::string(text, end);
}

[[noreturn]] void refuse(std::size_t i, const std::string& what) {
    throw std::domain_error("channel " + std::to_string(i + 1) + ": " + what);
}

}  // namespace

void check_channels(const std::vector<Channel>& channels) {
    if (channels.empty()) throw std::domain_error("no channels");
    for (std::size_t i = 0; i < channels.size(); ++i) {
        const auto& c = channels[i];
        if (c.n < 0 || c.n > combined_largest_count)
            refuse(i, "count " + std::to_string(c.n) + " outside 0 to " + std::to_string(combined_largest_count));
        if (!(c.b >= 0 && c.b <= combined_largest_background))
            refuse(i, "background " + number(c.b) + " outside 0 to " + number(combined_largest_background));
        if (!(c.w >= combined_smallest_yield && c.w <= combined_largest_yield))
            refuse(i, "yield " + number(c.w) + " outside " + number(combined_smallest_yield) + " to " +
                          number(combined_largest_yield));
    }
}

}  // namespace fc
