#pragma once

// A table of intervals in csv as a spreadsheet lays it out: a row per
// level and n0, a lower and an upper column per background
// ("n,cl,b=0 lower,b=0 upper,...,fix"), every end in full.

#include "model/numeric/level.hpp"
#include "tools/run_settings.hpp"

#include <cstdint>
#include <span>
#include <string>

namespace fctools {

void add_wide_header(std::string& out, std::span<const double> bs, const RunSettings& settings);

// cells holds the interval of ns[i] and bs[j] at i * bs.size() + j.
void add_wide_rows(std::string& out, double cl, std::span<const std::int64_t> ns, std::span<const double> bs,
                   std::span<const fc::Interval> cells, const RunSettings& settings);

}  // namespace fctools
