#include "tools/decimal_order.hpp"

#include <charconv>
#include <limits>
#include <string>

namespace fctools {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The exponent after e or E; one too large for a long long only makes
// the value further from any power of ten, so it is held at a bound.
long long exponent_of(std::string_view text) {
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    long long exponent = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), exponent);
    if (error == std::errc::result_out_of_range) {
        constexpr long long bound = std::numeric_limits<long long>::max() / 4;
        return text[0] == '-' ? -bound : bound;
    }
    return exponent;
}

}  // namespace

// The value is 0.D x 10^point for the significant digits D; compared
// with 10^power = 0.1 x 10^(power + 1).
int compare_with_power_of_ten(std::string_view decimal, int power) {
    bool negative = false;
    if (!decimal.empty() && (decimal[0] == '+' || decimal[0] == '-')) {
        negative = decimal[0] == '-';
        decimal.remove_prefix(1);
    }
    std::string digits;
    long long point = 0;  // digits of the text before its decimal point
    bool after_point = false;
    std::size_t i = 0;
    for (; i < decimal.size() && (is_digit(decimal[i]) || decimal[i] == '.'); ++i) {
        if (decimal[i] == '.') {
            after_point = true;
        } else if (digits.empty() && decimal[i] == '0') {
            if (after_point) --point;  // a leading zero after the point moves it left
        } else {
            digits += decimal[i];
            if (!after_point) ++point;
        }
    }
    const auto last = digits.find_last_not_of('0');
    if (last == std::string::npos) return -1;  // zero
    if (negative) return -1;
    digits.erase(last + 1);
    if (i < decimal.size()) point += exponent_of(decimal.substr(i + 1));

    if (point != power + 1) return point < power + 1 ? -1 : 1;
    return digits == "1" ? 0 : 1;
}

}  // namespace fctools
