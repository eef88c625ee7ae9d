/*
 * Writes intervals as wide csv: a header with two columns per background, then one row per count
 * holding the level and each background's lower and upper ends, with the run settings last.
 */
#include "tools/wide_table.hpp"

#include "tools/decimal_number.hpp"

namespace fctools {

void add_wide_header(std::string& out, std::span<const double> bs, const RunSettings& settings) {
    out += "n,cl";
    for (const double b : bs)
        for (const char* end : {" lower", " upper"}) {
            out += ",b=";
            append_number(out, b);
            out += end;
        }
    add_settings_names(out, settings);
    out += '\n';
}

void add_wide_rows(std::string& out, double cl, std::span<const std::int64_t> ns, std::span<const double> bs,
                   std::span<const fc::Interval> cells, const RunSettings& settings) {
    for (std::size_t i = 0; i < ns.size(); ++i) {
        out += std::to_string(ns[i]);
        out += ',';
        append_number(out, cl);
        for (std::size_t j = 0; j < bs.size(); ++j) {
            // cells is row-major, by ns and then by bs: with 3 backgrounds, ns[1] with bs[2] is at
            // 1 * 3 + 2 = 5.
            const fc::Interval& cell = cells[i * bs.size() + j];
            out += ',';
            append_number(out, cell.lower);
            out += ',';
            append_number(out, cell.upper);
        }
        add_settings_values(out, settings, false);
        out += '\n';
    }
}

}  // namespace fctools
