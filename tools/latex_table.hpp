#pragma once

// A table of intervals as a LaTeX tabular that pastes into a paper: a
// row per n0, a column per b, each cell "lower, upper" rounded half up
// to 2 decimals as the paper prints them; the title above it as a
// comment.

#include "model/numeric/level.hpp"

#include <cstdint>
#include <span>
#include <string>

namespace fctools {

// cells holds the interval of ns[i] and bs[j] at i * bs.size() + j.
void add_latex_table(std::string& out, const std::string& title, std::span<const std::int64_t> ns,
                     std::span<const double> bs, std::span<const fc::Interval> cells);

}  // namespace fctools
