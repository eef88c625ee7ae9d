#pragma once

// Where a decimal text lies against a power of ten, decided on its digits
// before any rounding: 0.99999999999999999 is below 1 although the double
// it reads as is 1.

#include <string_view>

namespace fctools {

// -1, 0 or 1 as the text's value is below, equal to or above 10^power.
// For a text read_decimal takes as a finite number.
int compare_with_power_of_ten(std::string_view decimal, int power);

}  // namespace fctools
