/*
 * Writes a TextGrid as a LaTeX table: the title as a comment line, a caption from
 * add_settings_caption, then a tabular with a right-aligned label column and one centred column
 * per head, a head row under the grid's corner, a rule, and a row per label. add_latex_table
 * builds its grid with interval_grid and writes it the same way.
 */
#include "tools/latex_table.hpp"


namespace fctools {

void add_latex_grid(std::string& out, const std::string& title, const RunSettings& settings, const TextGrid& grid) {
    out += "% " + title + "\n\\begin{table}[ht]\n\\centering\n";
    add_settings_caption(out, title, settings);
    out += "\\begin{tabular}{r|" + std::string(grid.heads.size(), 'c') + "}\n";
    out += grid.corner;
    for (const std::string& head : grid.heads) out += " & " + head;
    out += " \\\\\n\\hline\n";
    for (std::size_t i = 0; i < grid.labels.size(); ++i) {
        out += grid.labels[i];
        // cells is read row by row: row i's cell j sits at i * heads.size() + j, so the grid must
        // hold labels.size() times heads.size() texts.
        for (std::size_t j = 0; j < grid.heads.size(); ++j) out += " & " + grid.cells[i * grid.heads.size() + j];
        out += " \\\\\n";
    }
    out += "\\end{tabular}\n\\end{table}\n";
}

void add_latex_table(std::string& out, const std::string& title, const RunSettings& settings,
                     std::span<const std::int64_t> ns, std::span<const double> bs, std::span<const fc::Interval> cells) {
    add_latex_grid(out, title, settings, interval_grid("$n_0 \\backslash b$", ns, bs, cells));
}

}  // namespace fctools
