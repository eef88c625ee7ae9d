#include "tools/latex_table.hpp"

#include "tools/decimal_number.hpp"
#include "tools/paper_table.hpp"

namespace fctools {

void add_latex_table(std::string& out, const std::string& title, const RunSettings& settings,
                     std::span<const std::int64_t> ns, std::span<const double> bs, std::span<const fc::Interval> cells) {
    out += "% " + title + "\n\\begin{table}[ht]\n\\centering\n";
    add_settings_caption(out, title, settings);
    out += "\\begin{tabular}{r|" + std::string(bs.size(), 'c') + "}\n";
    out += "$n_0 \\backslash b$";
    for (const double b : bs) {
        out += " & ";
        append_number(out, b);
    }
    out += " \\\\\n\\hline\n";
    for (std::size_t i = 0; i < ns.size(); ++i) {
        out += std::to_string(ns[i]);
        for (std::size_t j = 0; j < bs.size(); ++j) {
            const fc::Interval& cell = cells[i * bs.size() + j];
            out += " & " + two_decimals(cell.lower) + ", " + two_decimals(cell.upper);
        }
        out += " \\\\\n";
    }
    out += "\\end{tabular}\n\\end{table}\n";
}

}  // namespace fctools
