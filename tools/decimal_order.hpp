#pragma once

// What a decimal text's digits say before any rounding: where it lies
// against a power of ten (0.99999999999999999 is below 1 although the
// double it reads as is 1), and whether it is a whole number
// (3.0000000000000000000000001 is not, though its double is 3).

#include <string_view>

namespace fctools {

// -1, 0 or 1 as the text's value is below, equal to or above 10^power.
// For a text read_decimal takes as a finite number.
int compare_with_power_of_ten(std::string_view decimal, int power);

// Whether the text's value is a whole number: 3.0, 30e-1 and 1.5e1 are.
// For a text read_decimal takes as a finite number.
bool is_whole_as_written(std::string_view decimal);

}  // namespace fctools
