/*
 * Reads and writes decimal numbers for the tools' messages and reports. read_decimal sorts a text
 * into a value or a problem with std::from_chars in general format, and problem_text and
 * decimal_comma_hint build the words that follow a quoted text in a refusal. append_number writes
 * a double in shortest round-trip form with its exponent trimmed. decimal_comma_hint reuses
 * read_decimal, so it gives advice only when the text with a point would be accepted.
 */
#include "tools/decimal_number.hpp"

#include <charconv>
#include <cmath>
#include <system_error>

namespace fctools {

DecimalNumber read_decimal(std::string_view text) {
    // std::from_chars takes a minus sign but no plus.
    std::string_view digits = text;
    // A '+' is dropped only when something follows it that is not '-', so "+" alone and "+-1" stay
    // as written and fail as not numbers.
    if (digits.size() > 1 && digits[0] == '+' && digits[1] != '-') digits.remove_prefix(1);
    DecimalNumber number;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), number.value, std::chars_format::general);
    // Out of range counts only when the whole text was taken, so "1e400x" is not_a_number rather
    // than out_of_range.
    if (error == std::errc::result_out_of_range && end == digits.data() + digits.size())
        number.problem = NumberProblem::out_of_range;
    else if (error != std::errc{} || end != digits.data() + digits.size())
        number.problem = NumberProblem::not_a_number;
    else if (!std::isfinite(number.value))
        number.problem = NumberProblem::not_finite;
    return number;
}

const char* problem_text(NumberProblem problem) {
    switch (problem) {
        case NumberProblem::none: return "is a number";
        case NumberProblem::not_a_number: return "is not a number";
        case NumberProblem::out_of_range: return "is out of the range of a double";
        case NumberProblem::not_finite: return "is not a finite number";
    }
    return "";
}

std::string decimal_comma_hint(std::string_view text) {
    const auto comma = text.find(',');
    // A text with no comma, or with more than one comma as in "1,2,3", gets no hint.
    if (comma == std::string_view::npos || text.find(',', comma + 1) != std::string_view::npos) return "";
    std::string with_point(text);
    with_point[comma] = '.';
    if (read_decimal(with_point).problem != NumberProblem::none) return "";
    return " (a decimal comma? write " + with_point + ")";
}

std::string quoted(std::string_view text) {
    constexpr std::size_t longest = 40;
    std::string shown = "\"";
    // Only printable ASCII from space to tilde is kept, so a tab or a UTF-8 byte shows as '?'. At
    // most the first 40 bytes are shown.
    for (const char c : text.substr(0, longest)) shown += c >= ' ' && c <= '~' ? c : '?';
    if (text.size() > longest) shown += "...";
    return shown + "\"";
}

// std::to_chars writes an exponent with a sign and two digits at least
// (1e-04, 1e+06); the shortest text has neither the plus nor the zeros
// (1e-4, 1e6).
void append_number(std::string& out, double value) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    const std::size_t e = text.find('e');
    if (e == std::string_view::npos) {
        out += text;
        return;
    }
    out += text.substr(0, e + 1);
    std::size_t i = e + 1;
    // For "1e-04" the '-' is kept and then the zeros are skipped, giving "1e-4"; a '+' is dropped.
    // The loop stops before the last character, so an exponent of zeros would still keep one
    // digit.
    if (text[i] == '-') out += text[i];
    if (text[i] == '-' || text[i] == '+') ++i;
    while (i + 1 < text.size() && text[i] == '0') ++i;
    out += text.substr(i);
}

}  // namespace fctools
