#pragma once

// A table laid out as the paper prints them, in aligned columns: for
// intervals a row per observed count n0, a column per background b (or
// per method), each cell "lower, upper" with both ends rounded half up to
// 2 decimals.

#include "model/numeric/level.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace fctools {

// value >= 0 rounded half up to 2 decimals, from its exact binary value:
// 1.125 gives 1.13.
std::string two_decimals(double value);

// Labelled rows under headed columns, the cells' texts written already.
struct TextGrid {
    std::string corner;               // above the row labels: "n0 \ b"
    std::vector<std::string> heads;   // a column each
    std::vector<std::string> labels;  // a row each
    std::vector<std::string> cells;   // row i, column j at i * heads.size() + j
};

// A row per ns[i], a column per bs[j] headed by b, each cell "lower,
// upper" from cells[i * bs.size() + j].
TextGrid interval_grid(std::string corner, std::span<const std::int64_t> ns, std::span<const double> bs,
                       std::span<const fc::Interval> cells);

// title is the table's first line.
void add_text_grid(std::string& out, const std::string& title, const TextGrid& grid);

// The paper's table of intervals: interval_grid in aligned columns.
void add_paper_table(std::string& out, const std::string& title, std::span<const std::int64_t> ns,
                     std::span<const double> bs, std::span<const fc::Interval> cells);

}  // namespace fctools
