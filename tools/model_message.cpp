#include "tools/model_message.hpp"

#include "tools/decimal_number.hpp"

#include <cctype>
#include <charconv>

namespace fctools {

namespace {

bool is_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Part of a word such as n0 or b_sigma, where a digit is no number.
bool in_word(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '.'; }

// The length of the number text at the start of text: digits, a point and
// digits, an exponent; 0 when there is none.
std::size_t number_length(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && is_digit(text[i])) ++i;
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && is_digit(text[i]);) ++i;
    if (i == 0 || !is_digit(text[0])) return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && is_digit(text[j])) {
            while (j < text.size() && is_digit(text[j])) ++j;
            i = j;
        }
    }
    return i;
}

// The digits that matter: the mantissa's, without the zeros before and
// after them.
std::size_t significant_digits(std::string_view number) {
    std::string digits;
    for (const char c : number.substr(0, number.find_first_of("eE"))) {
        if (is_digit(c)) digits += c;
    }
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return 0;
    return digits.find_last_not_of('0') - first + 1;
}

}  // namespace

std::string shortest_numbers(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '"') {
            const std::size_t close = text.find('"', i + 1);
            const std::size_t end = close == std::string_view::npos ? text.size() : close + 1;
            out += text.substr(i, end - i);
            i = end;
            continue;
        }
        const std::size_t length = i > 0 && in_word(text[i - 1]) ? 0 : number_length(text.substr(i));
        if (length == 0) {
            out += text[i++];
            continue;
        }
        const std::string_view number = text.substr(i, length);
        double value = 0;
        const auto read = std::from_chars(number.data(), number.data() + number.size(), value);
        std::string shortest;
        append_number(shortest, value);
        // 1e+05 is as exact as 1e5, but not the text the tools write for it
        const bool padded = number.find_first_of("eE") != std::string_view::npos && number.size() > shortest.size();
        const bool longer =
            read.ec == std::errc{} && (significant_digits(number) > significant_digits(shortest) || padded);
        out += longer ? std::string_view(shortest) : number;
        i += length;
    }
    return out;
}

std::string model_message(const std::exception& refusal) { return shortest_numbers(refusal.what()); }

}  // namespace fctools
