/*
 * Builds fcpoisson's --table output from lists of n0 and b, with optional nuisance estimates and
 * optional several methods. answer_table first checks every b column's estimates against every
 * level and method. Json and long csv then go record by record through answer_in_full. Any other
 * format is capped at most_table_cells and gets one table per level: either method-comparison
 * tables from add_method_tables, or a shared cells vector filled by compute_cells and handed to
 * the wide csv, LaTeX or paper-table writer. Output is flushed after each level, and a refusal
 * while computing flushes what was already written before the run ends.
 */
#include "model/poisson/poisson.hpp"
#include "model/nuisance/nuisance.hpp"
#include "model/limits/nuisance_limits.hpp"
#include "tools/decimal_number.hpp"
#include "tools/fcpoisson/interval_rows.hpp"
#include "tools/fcpoisson/methods.hpp"
#include "tools/fcpoisson/modes.hpp"
#include "tools/fcpoisson/settings.hpp"
#include "tools/latex_table.hpp"
#include "tools/model_message.hpp"
#include "tools/paper_table.hpp"
#include "tools/tool_exit.hpp"
#include "tools/wide_table.hpp"

#include <stdexcept>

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

// Answers every pair, n0 by n0 and each across every b, as one record. The rows vector is reused
// from pair to pair. The first pair whose answer_count reports a problem ends the whole run as a
// usage error, so no later pair is answered.
int answer_in_full(const PoissonOptions& options, std::span<const std::int64_t> ns) {
    AnswerRun run(options.format, interval_layout(options));
    std::vector<double> rows;
    for (const std::int64_t n : ns)
        for (const double b : *options.b)
            if (const std::string problem = answer_count(run, options, n, estimates_at(options.nuisance, b), rows);
                !problem.empty())
                fail_usage("--table: " + problem);
    return run.finish();
}

// With --method: a table per level and b, a row per n0 and a column per
// method, the methods side by side as a comparison in a paper shows them.
void add_method_tables(std::string& out, const PoissonOptions& options, const fc::Level& level,
                       std::span<const std::int64_t> ns, const RunSettings& settings) {
    // The format changes the corner heading and which grid writer is used; the cells are the same
    // either way.
    const bool latex = options.format == Format::latex;
    for (const double b : *options.b) {
        TextGrid grid{latex ? "$n_0$" : "n0", {}, {}, {}};
        for (const fc::Method method : options.methods) grid.heads.push_back(method_name(method));
        // The cells go in row-major order: all methods of one n0, then the next n0, matching heads
        // and labels.
        for (const std::int64_t n : ns) {
            grid.labels.push_back(std::to_string(n));
            for (const fc::Method method : options.methods) {
                const fc::Interval interval = count_interval(options, method, n, estimates_at(options.nuisance, b), level);
                grid.cells.push_back(two_decimals(interval.lower) + ", " + two_decimals(interval.upper));
            }
        }
        std::string title = "cl = ";
        append_number(title, level.cl);
        title += ", b = ";
        append_number(title, b);
        title += "; each cell: lower, upper (rounded half up to 2 decimals)";
        // The newline separates each table from the heading or table before it.
        out += '\n';
        if (latex) add_latex_grid(out, title, settings, grid);
        else add_text_grid(out, title, grid);
    }
}

}  // namespace

// The ends of every n0 and b at one level, n0 by n0.
void compute_cells(const PoissonOptions& options, const fc::Level& level, std::span<const std::int64_t> ns,
                   std::vector<fc::Interval>& cells) {
    // The vector is cleared so that one buffer serves every level. It is filled n0 by n0, each
    // across every b in the order of *options.b, so cell k belongs to n0 index k / bs.size() and b
    // index k % bs.size().
    cells.clear();
    for (const std::int64_t n : ns)
        for (const double b : *options.b)
            cells.push_back(count_interval(options, fc::Method::fc, n, estimates_at(options.nuisance, b), level));
}

// Every cell's estimates within the domain, and every method's refusal
// of them, before any is computed: a column refused after minutes of
// others would waste them.
void check_estimates(const PoissonOptions& options, std::span<const std::int64_t> ns) {
    // Without given nuisance estimates there is nothing to check here.
    if (!options.nuisance.given) return;
    for (const double b : *options.b) {
        const fc::Nuisance estimates = estimates_at(options.nuisance, b);
        // A domain_error from any level or method check becomes a usage error naming the b column.
        // Example: a refusal at b = 2.5 reads "--table: the column b = 2.5: " followed by the
        // model's message.
        try {
            for (const fc::Level& level : options.levels) fc::check_nuisance(estimates, level);
            for (const fc::Method method : options.methods) fc::check_method_estimates(method, estimates);
        } catch (const std::domain_error& refusal) {
            std::string column = "--table: the column b = ";
            append_number(column, b);
            fail_usage(column + ": " + model_message(refusal));
        }
        // The count limit below applies only when b_sigma or eff_sigma is nonzero, so counts above
        // nuisance_largest_count pass when both are exactly 0.
        if (estimates.b_sigma == 0 && estimates.eff_sigma == 0) continue;  // nothing uncertain
        for (const std::int64_t n : ns)
            if (n > fc::nuisance_largest_count)
                fail_usage("--table: n " + std::to_string(n) + " is above 10000, the largest with an uncertainty");
    }
}

int answer_table(const PoissonOptions& options) {
    const std::vector<std::int64_t> ns(options.n->begin(), options.n->end());
    // The estimates are checked before anything is computed or written, so a bad column ends the
    // run with no partial table.
    check_estimates(options, ns);
    const std::vector<double>& bs = *options.b;
    // Json and csv without --wide write a record per pair, in any number, so the cell cap below
    // does not apply to them.
    if (options.format == Format::json || (options.format == Format::csv && !options.wide))
        return answer_in_full(options, ns);
    // The product is taken in doubles so that a huge ns.size() times bs.size() cannot wrap around
    // a size_t and slip under the cap.
    if (static_cast<double>(ns.size()) * static_cast<double>(bs.size()) > static_cast<double>(most_table_cells))
        fail_usage("--table: more than " + std::to_string(most_table_cells) +
                   " cells to lay out (the long --format csv writes any number)");
    const RunSettings settings = poisson_settings(options);
    Output out;
    // Wide csv opens with its own header naming the b columns. Text and LaTeX open with the
    // settings heading instead, LaTeX with each line prefixed by "% ".
    if (options.format == Format::csv) add_wide_header(out.text, bs, settings);
    else add_settings_heading(out.text, settings, options.format == Format::latex ? "% " : "");
    std::vector<fc::Interval> cells;
    for (const fc::Level& level : options.levels) {
        // With methods in rows, each b gets its own table of methods side by side, and the shared
        // cells vector is not used for this level.
        if (method_in_rows(options)) {
            try {
                add_method_tables(out.text, options, level, ns, settings);
            } catch (const std::runtime_error& refusal) {  // Roe-Woodroofe's belt, where its walk breaks
                // add_method_tables appends to out.text b by b, so flushing first writes the
                // tables already finished before the run ends.
                out.flush();
                fail("--table: " + model_message(refusal));
            } catch (const std::domain_error& refusal) {  // a cell's own, of its count and level
                out.flush();
                fail("--table: " + model_message(refusal));
            }
            out.flush();
            // continue skips the single-method grid below for this level.
            continue;
        }
        try {
            // Every cell of the level is computed before any is written, so a refusal leaves no
            // half-filled table in out.text.
            compute_cells(options, level, ns, cells);
        } catch (const std::domain_error& refusal) {  // a cell's own, of its count and level
            out.flush();
            fail("--table: " + model_message(refusal));
        }
        if (options.format == Format::csv) {
            add_wide_rows(out.text, level.cl, ns, bs, cells, settings);
        } else {
            out.text += '\n';
            if (options.format == Format::latex) add_latex_table(out.text, table_title(level), settings, ns, bs, cells);
            else add_paper_table(out.text, table_title(level), ns, bs, cells);
        }
        // Each level is flushed as soon as it is written, so earlier tables reach the output
        // before later levels are computed.
        out.flush();
    }
    return all_answered;
}

}  // namespace fctools
