#pragma once

// A table of numbers as a LaTeX table that pastes into a paper: a tabular
// of labelled rows and headed columns, the title above it as a comment,
// and the title with the run's settings as its caption. The cells are
// texts already rounded as the paper prints them (two_decimals).

#include "model/numeric/level.hpp"
#include "tools/paper_table.hpp"
#include "tools/run_settings.hpp"

#include <cstdint>
#include <span>
#include <string>

namespace fctools {

void add_latex_grid(std::string& out, const std::string& title, const RunSettings& settings, const TextGrid& grid);

// The paper's layout: a row per n0, a column per b, each cell "lower,
// upper" rounded half up to 2 decimals. cells holds the interval of ns[i]
// and bs[j] at i * bs.size() + j.
void add_latex_table(std::string& out, const std::string& title, const RunSettings& settings,
                     std::span<const std::int64_t> ns, std::span<const double> bs, std::span<const fc::Interval> cells);

}  // namespace fctools
