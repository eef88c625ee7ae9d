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

// The value as 0.D x 10^point for its significant digits D, none of
// them a trailing zero; D is empty for zero.
struct SignificantDigits {
    std::string digits;
    long long point = 0;
    bool negative = false;
};

SignificantDigits significant_digits(std::string_view decimal) {
    SignificantDigits value;
    if (!decimal.empty() && (decimal[0] == '+' || decimal[0] == '-')) {
        value.negative = decimal[0] == '-';
        decimal.remove_prefix(1);
    }
    bool after_point = false;
    std::size_t i = 0;
    for (; i < decimal.size() && (is_digit(decimal[i]) || decimal[i] == '.'); ++i) {
        if (decimal[i] == '.') {
            after_point = true;
        } else if (value.digits.empty() && decimal[i] == '0') {
            if (after_point) --value.point;  // a leading zero after the point moves it left
        } else {
            value.digits += decimal[i];
            if (!after_point) ++value.point;
        }
    }
    value.digits.erase(value.digits.find_last_not_of('0') + 1);
    if (value.digits.empty()) return {};
    if (i < decimal.size()) value.point += exponent_of(decimal.substr(i + 1));
    return value;
}

}  // namespace

// 10^power = 0.1 x 10^(power + 1).
int compare_with_power_of_ten(std::string_view decimal, int power) {
    const SignificantDigits value = significant_digits(decimal);
    if (value.digits.empty() || value.negative) return -1;
    if (value.point != power + 1) return value.point < power + 1 ? -1 : 1;
    return value.digits == "1" ? 0 : 1;
}

// Every significant digit stands before the point.
bool is_whole_as_written(std::string_view decimal) {
    const SignificantDigits value = significant_digits(decimal);
    return value.point >= static_cast<long long>(value.digits.size());
}

}  // namespace fctools
