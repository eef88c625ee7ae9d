#pragma once

// A decimal number as fcgauss reads it from a line or an argument: an
// optional sign, digits with an optional point, an optional exponent;
// nothing before or after it. Hexadecimal texts are not numbers here.

#include <string>
#include <string_view>

namespace fctools {

enum class NumberProblem {
    none,
    not_a_number,  // any other text, the empty one too
    out_of_range,  // beyond the largest double, or so small it rounds to zero
    not_finite,    // inf, infinity or nan, with or without sign
};

struct DecimalNumber {
    double value = 0;
    NumberProblem problem = NumberProblem::none;
};

DecimalNumber read_decimal(std::string_view text);

// "is not a number" and the like, to follow the text in a message.
const char* problem_text(NumberProblem problem);

// " (a decimal comma? write 1.2)" when the text is a number with its one
// comma made a point, otherwise "": to follow a refusal of the text.
std::string decimal_comma_hint(std::string_view text);

// The text quoted for a message: bytes that would not show are replaced
// by '?', and a long text is cut short.
std::string quoted(std::string_view text);

// Appends the shortest text that reads back to the same double: the
// fewest digits, its exponent without a plus or leading zeros (1e-4).
void append_number(std::string& out, double value);

}  // namespace fctools
