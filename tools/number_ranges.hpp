#pragma once

// A list of numbers as an option gives it: comma-separated items, each a
// number A, a range A:B in steps of 1, or A:B:STEP. A range holds
// A, A + STEP, ... up to B; each value is the decimal nearest A + i STEP
// to 15 significant digits, so that 0:1:0.1 holds 0.3 and not
// 0.30000000000000004, and B itself when a step lands on it; never a
// value past B.

#include <string>
#include <string_view>
#include <vector>

namespace fctools {

// More than any table or grid a tool is asked for, and few enough to hold.
inline constexpr std::size_t most_range_values = 10'000'001;

struct RangeList {
    std::vector<double> values;
    std::string problem;  // empty when the list was read
};

// name is the option, for the message ("--b").
RangeList read_ranges(std::string_view list, std::string_view name);

}  // namespace fctools
