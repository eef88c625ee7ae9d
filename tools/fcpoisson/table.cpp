#include "model/poisson.hpp"
#include "tools/decimal_number.hpp"
#include "tools/fcpoisson/interval_rows.hpp"
#include "tools/fcpoisson/modes.hpp"
#include "tools/fcpoisson/settings.hpp"
#include "tools/paper_table.hpp"
#include "tools/tool_exit.hpp"

namespace fctools {

namespace {

std::string table_title(const fc::Level& level) {
    std::string title = "cl = ";
    append_number(title, level.cl);
    return title + "; each cell: lower, upper (rounded half up to 2 decimals)";
}

// A table wider and longer than anyone reads, and as much as one holds in
// memory with ease.
constexpr std::size_t most_table_cells = 1'000'000;

int answer_in_full(const PoissonOptions& options, std::span<const std::int64_t> ns) {
    AnswerRun run(options.format, interval_layout(options));
    std::vector<double> rows;
    for (const std::int64_t n : ns)
        for (const double b : *options.b) answer_count(run, options, n, b, rows);
    return run.finish();
}

}  // namespace

int answer_table(const PoissonOptions& options) {
    const std::vector<std::int64_t> ns(options.n->begin(), options.n->end());
    const std::vector<double>& bs = *options.b;
    if (options.format != Format::text) return answer_in_full(options, ns);
    if (static_cast<double>(ns.size()) * static_cast<double>(bs.size()) > static_cast<double>(most_table_cells))
        fail_usage("--table: more than " + std::to_string(most_table_cells) +
                   " cells to lay out (--format csv writes any number)");
    Output out;
    add_settings_heading(out.text, poisson_settings(options));
    std::vector<fc::Interval> cells;
    for (const fc::Level& level : options.levels) {
        cells.clear();
        for (const std::int64_t n : ns)
            for (const double b : bs) cells.push_back(fc::poisson_interval(n, b, level, options.upper));
        out.text += '\n';
        add_paper_table(out.text, table_title(level), ns, bs, cells);
        out.flush();
    }
    return all_answered;
}

}  // namespace fctools
