#pragma once

// A table of intervals laid out as the paper prints them: a row per
// observed count n0, a column per background b, each cell "lower, upper"
// with both ends rounded half up to 2 decimals.

#include "model/numeric/level.hpp"

#include <cstdint>
#include <span>
#include <string>

namespace fctools {

// value >= 0 rounded half up to 2 decimals, from its exact binary value:
// 1.125 gives 1.13.
std::string two_decimals(double value);

// cells holds the interval of ns[i] and bs[j] at i * bs.size() + j;
// title is the table's first line.
void add_paper_table(std::string& out, const std::string& title, std::span<const std::int64_t> ns,
                     std::span<const double> bs, std::span<const fc::Interval> cells);

}  // namespace fctools
