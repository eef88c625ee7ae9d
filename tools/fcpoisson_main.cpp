// fcpoisson: exact Feldman-Cousins intervals for the mean mu >= 0 of a
// Poisson count with a known background, at any confidence level; the
// sensitivity, the coverage and the acceptance sets of the same belt;
// and the paper's tables.
//
//   fcpoisson [--cl LIST] [--format text|csv|json] [--raw] N B [N B ...]
//   fcpoisson [--cl LIST] [--format text|csv|json] [--raw] -f FILE   (- for standard input)
//   fcpoisson --sensitivity | --coverage | --acceptance ... B [B ...]
//   fcpoisson --table --n LIST --b LIST

#include "model/poisson.hpp"
#include "tools/answer_run.hpp"
#include "tools/common_options.hpp"
#include "tools/count_reading.hpp"
#include "tools/decimal_number.hpp"
#include "tools/number_ranges.hpp"
#include "tools/option_reading.hpp"
#include "tools/paper_table.hpp"
#include "tools/tool_exit.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace fctools;
using fc::Level;
using fc::UpperEnd;

// The short usage text handed to set_tool_texts in main.
constexpr char usage_text[] =
    "usage: fcpoisson [--cl LIST] [--format text|csv|json] [--raw] N B [N B ...]\n"
    "       fcpoisson [--cl LIST] [--format text|csv|json] [--raw] -f FILE\n"
    "       fcpoisson --sensitivity [--cl LIST] [--format FORMAT] [--raw] B [B ...]\n"
    "       fcpoisson --table [--cl LIST] [--format FORMAT] [--raw] --n LIST --b LIST\n"
    "       fcpoisson --coverage [--cl LIST] [--format FORMAT] [--raw] [--mu LIST | --mu-max M] B [B ...]\n"
    "       fcpoisson --acceptance [--cl LIST] [--format FORMAT] --mu LIST B [B ...]\n"
    "       fcpoisson --help\n";

// The full text given to read_arguments for -h and --help.
constexpr char help_text[] =
    "fcpoisson: Feldman-Cousins confidence intervals for the mean mu >= 0 of a\n"
    "count n ~ Poisson(mu + b) with a known background b >= 0 (any real).\n"
    "For each mu the acceptance set takes n in decreasing\n"
    "R(n) = P(n | mu + b) / P(n | max(0, n - b) + b) until it holds at least cl;\n"
    "the interval for an observed n is the infimum and supremum of every mu\n"
    "whose set holds n (which need not be one stretch). Every end is solved\n"
    "where membership changes, to 1e-9 relative; no grid of mu is scanned.\n"
    "The upper end is fixed as published: the largest raw upper end over every\n"
    "background b' in [b, b + 1], so that more background never gives a\n"
    "larger upper limit. --raw gives the raw ends; lower ends are the same.\n"
    "\n"
    "usage: fcpoisson [--cl LIST] [--format text|csv|json] [--raw] N B [N B ...]\n"
    "       fcpoisson [--cl LIST] [--format text|csv|json] [--raw] -f FILE\n"
    "\n"
    "  N B ...          counts and backgrounds given as arguments, in pairs\n"
    "  -f FILE          pairs from FILE (- for standard input), one a line: n\n"
    "                   and b separated by blanks, tabs or one comma; blank\n"
    "                   lines and lines starting with # are skipped\n"
    "  --cl LIST        confidence levels, comma-separated: fractions (0.9),\n"
    "                   percentages (90 or 90%) or multiples of sigma (2sigma,\n"
    "                   erf(2/sqrt 2)); a bare 1 is refused: write 1% or the level;\n"
    "                   default: 0.6826894921370859 (1sigma),0.9,0.95,0.99\n"
    "  --format FORMAT  text (default), csv (header n,b,cl,lower,upper) or\n"
    "                   json (objects with those keys); numbers are the\n"
    "                   shortest text that reads back to the same double\n"
    "  --raw            upper ends without the fix\n"
    "  --sensitivity B ...  the average upper end sum_n P(n | b) U(n, b) of an\n"
    "                   experiment expecting b alone (csv: b,cl,sensitivity)\n"
    "  --table --n LIST --b LIST  a table as the paper prints it: a row per n0,\n"
    "                   a column per b, ends rounded half up to 2 decimals\n"
    "                   (csv or json: every pair in full). A LIST is numbers\n"
    "                   A, ranges A:B (step 1) and A:B:STEP, comma-separated;\n"
    "                   the paper's Table IV is\n"
    "                   fcpoisson --table --cl 90 --n 0:20 --b 0:5:0.5,6:15\n"
    "  --coverage B ... the coverage C(mu): P(n | mu + b) summed over the n\n"
    "                   whose interval holds mu, just below and just above\n"
    "                   each mu where it changes, from 0 to --mu-max M\n"
    "                   (default 20, or 5 sqrt(b) when larger); with --mu LIST,\n"
    "                   C at each mu of the list instead (a coverage that\n"
    "                   needs the intervals of more than 20000 counts, or\n"
    "                   of counts above 10000000, is refused)\n"
    "  --acceptance B ...  the acceptance set n1..n2 at each mu of --mu LIST\n"
    "                   (--mu holds at most 100001 values)\n"
    "  -h, --help       this text\n"
    "\n"
    "n must be a whole number from 0 to 10000000, b a finite number from 0 to\n"
    "10000000. A line, pair or B that is not gets one message on standard\n"
    "error, with its line or argument number; the others are answered.\n"
    "\n"
    "Exit status: 0 when everything was answered, 1 when a line or argument\n"
    "was refused, 2 for a usage error, no counts (none given, or a file with\n"
    "none) or input or output that failed.\n";

// intervals is the default mode; set_mode allows exactly one other mode to replace it.
enum class Mode { intervals, sensitivity, table, coverage, acceptance };

struct Options : CommonOptions {  // values: where the N B (or B) arguments are in argv
    Mode mode = Mode::intervals;
    // Read only in set_mode's message, after a mode other than intervals has set it.
    const char* mode_name = "";
    // The published fixed upper end unless --raw is given.
    UpperEnd upper = UpperEnd::fixed;
    std::optional<std::vector<double>> n;  // --table's rows
    std::optional<std::vector<double>> b;  // --table's columns
    // Either --mu or --mu-max may be given, never both (see check_combination); --acceptance
    // requires --mu.
    std::optional<std::vector<double>> mu;
    // Holds the value of --mu-max, read as a background is.
    std::optional<double> mu_largest;
};

// The list of an option, each value checked by a rule that says what is
// wrong with it ("" when nothing).
template <typename Check>
std::vector<double> read_list(const char* text, std::string_view name, Check check) {
    // The whole list is parsed as ranges first, and a syntax problem ends the run. Each value is
    // then checked in turn, and the first one refused ends the run with its shortest text.
    // Example: --n 0:3,2.5 reports "--n: 2.5 is not a whole number from 0 to ..." with the largest
    // count.
    RangeList list = read_ranges(text, name);
    if (!list.problem.empty()) fail_usage(list.problem);
    for (const double value : list.values) {
        std::string shown;
        append_number(shown, value);
        if (const std::string problem = check(value); !problem.empty())
            fail_usage(std::string(name) + ": " + shown + " " + problem);
    }
    return list.values;
}

std::string count_problem(double n) {
    // A NaN fails every comparison and is refused. 2.5 is refused because floor gives 2, which
    // differs from 2.5. 7 is accepted.
    if (n >= 0 && n <= fc::poisson_largest_count && n == std::floor(n)) return "";
    return "is not a whole number from 0 to " + std::to_string(fc::poisson_largest_count);
}

std::string mean_problem(double value) {
    // The range is inclusive at both ends; a NaN fails both comparisons and is refused.
    if (value >= 0 && value <= fc::poisson_largest_background) return "";
    return "is not a number from 0 to " + std::to_string(static_cast<std::int64_t>(fc::poisson_largest_background));
}

// The rows of one background are held until it is written: a grid of mu
// as fine as 0.001 from 0 to 100, and no more.
constexpr std::size_t most_mu_values = 100'001;

void set_mode(Options& options, Mode mode, const char* name) {
    // A second mode option ends the run and names both. Example: --table then --coverage gives
    // "--table and --coverage given together". Repeating the same mode is also refused.
    if (options.mode != Mode::intervals)
        fail_usage(std::string(options.mode_name) + " and " + name + " given together");
    options.mode = mode;
    options.mode_name = name;
}

// false for an option that is not fcpoisson's own.
bool read_own_option(Options& options, int argc, char** argv, int& i) {
    // Each option that takes a value reads it through option_value. A later --n, --b, --mu or
    // --mu-max replaces an earlier one.
    const std::string_view arg = argv[i];
    if (arg == "--raw") {
        options.upper = UpperEnd::raw;
    } else if (arg == "--sensitivity") {
        set_mode(options, Mode::sensitivity, "--sensitivity");
    } else if (arg == "--table") {
        set_mode(options, Mode::table, "--table");
    } else if (arg == "--coverage") {
        set_mode(options, Mode::coverage, "--coverage");
    } else if (arg == "--acceptance") {
        set_mode(options, Mode::acceptance, "--acceptance");
    } else if (is_option(arg, "--n")) {
        options.n = read_list(option_value(argc, argv, i, "--n"), "--n", count_problem);
    } else if (is_option(arg, "--b")) {
        options.b = read_list(option_value(argc, argv, i, "--b"), "--b", mean_problem);
    } else if (is_option(arg, "--mu")) {
        options.mu = read_list(option_value(argc, argv, i, "--mu"), "--mu", mean_problem);
        // The size is checked only after the whole list is read and every value has passed
        // mean_problem.
        if (options.mu->size() > most_mu_values)
            fail_usage("--mu: more than " + std::to_string(most_mu_values) + " values");
    } else if (is_option(arg, "--mu-max")) {
        const char* text = option_value(argc, argv, i, "--mu-max");
        const BackgroundReading m = read_background(text, "--mu-max");
        if (!m.problem.empty()) fail_usage(m.problem);
        options.mu_largest = m.b;
    } else {
        // false leaves the argument to read_arguments' own handling.
        return false;
    }
    return true;
}

// What each mode takes, and nothing else.
void check_combination(const Options& o) {
    // table and grid name the modes that own --n and --b, and --mu. Every rule below ends the run
    // with a usage error before any answer is computed.
    const bool table = o.mode == Mode::table, grid = o.mode == Mode::coverage || o.mode == Mode::acceptance;
    if (!table && (o.n || o.b)) fail_usage("--n and --b belong to --table");
    if (table && !(o.n && o.b)) fail_usage("--table needs --n and --b");
    // --table takes its counts and backgrounds only from --n and --b, never from -f or positional
    // values.
    if (table && (o.file || !o.values.empty())) fail_usage("--table takes its counts and backgrounds from --n and --b");
    if (!grid && o.mu) fail_usage("--mu belongs to --coverage and --acceptance");
    if (o.mode != Mode::coverage && o.mu_largest) fail_usage("--mu-max belongs to --coverage");
    if (o.mu && o.mu_largest) fail_usage("give --mu or --mu-max, not both");
    if (o.mode == Mode::acceptance && !o.mu) fail_usage("--acceptance needs --mu");
    // -f is refused for every mode but intervals, since only intervals read N B pairs from a file.
    if (o.mode != Mode::intervals && o.file) fail_usage("-f gives N B pairs, for intervals only");
    if (o.file && !o.values.empty()) fail_usage("give counts either as arguments or with -f, not both");
    // Every mode but --table needs at least one positional value or a file. The message is "no
    // counts" for intervals and "no backgrounds" for the other modes.
    if (!table && !o.file && o.values.empty()) fail_usage(o.mode == Mode::intervals ? "no counts" : "no backgrounds");
}

Options read_options(int argc, char** argv) {
    Options options;
    // The lambda fills fcpoisson's own fields while read_arguments runs. Only the CommonOptions
    // base is assigned from the result, so mode, n, b, mu and the other own fields keep what the
    // lambda set.
    static_cast<CommonOptions&>(options) =
        read_arguments(argc, argv, help_text, [&](int& i) { return read_own_option(options, argc, argv, i); });
    check_combination(options);
    return options;
}

// The given columns are n and b; each row is cl, lower and upper, matching the three values
// answer_count appends per level.
const ReportLayout interval_layout{{{"n", true}, {"b"}}, {{"cl"}, {"lower"}, {"upper"}}};

void answer_count(AnswerRun& run, const Options& options, std::int64_t n, double b, std::vector<double>& rows) {
    // rows is cleared so one buffer serves every pair. It ends with three values per level, in the
    // order of options.levels.
    rows.clear();
    for (const Level& level : options.levels) {
        const fc::Interval interval = fc::poisson_interval(n, b, level, options.upper);
        rows.insert(rows.end(), {level.cl, interval.lower, interval.upper});
    }
    // The count is passed as a double, since every given value is one.
    const double given[] = {static_cast<double>(n), b};
    run.answer(given, rows);
}

void take(AnswerRun& run, const Options& options, const CountReading& reading, const std::string& where,
          std::vector<double>& rows) {
    // A refused reading is reported with its place and problem. A count is answered. Any other
    // kind of reading gets neither an answer nor a refusal.
    if (reading.kind == CountReading::refused) return run.refuse(where, reading.problem);
    if (reading.kind == CountReading::count) answer_count(run, options, reading.n, reading.b, rows);
}

int answer_intervals(const Options& options, char** argv) {
    std::vector<double> rows;
    if (options.file) {
        // With -f, each line of the file gives one reading, and finish_input decides the exit
        // status from what was answered or refused.
        const int fd = open_input(options.file);
        AnswerRun run(options.format, interval_layout);
        answer_lines(run, fd, options.file, [&](const std::string& where, auto texts) {
            take(run, options, read_count_line(texts[0]), where, rows);
        });
        return finish_input(run, options.file, "counts");
    }
    AnswerRun run(options.format, interval_layout);
    const char* const names[] = {"n", "b"};
    // Without -f, the positional values are read in pairs named n and b.
    answer_arguments(run, argv, options.values, names, [&](const std::string& where, auto texts) {
        take(run, options, read_count(texts[0], texts[1]), where, rows);
    });
    return run.finish();
}

// The rows of one background at every level; a problem when it has none.
using BackgroundRows = std::string (*)(const Options& options, double b, std::vector<double>& rows);

// More intervals than a coverage may ask for: its time grows with their
// square, and 20000 (b near 4.7e5 at the default range) take 18 s.
constexpr std::int64_t most_coverage_counts = 20'000;

std::string sensitivity_rows(const Options& options, double b, std::vector<double>& rows) {
    // Two values per level, cl and the sensitivity; no background is refused here.
    for (const Level& level : options.levels)
        rows.insert(rows.end(), {level.cl, fc::poisson_sensitivity(b, level, options.upper)});
    return "";
}

// The larger of 20 and 5 sqrt(b). Example: b = 16 gives max(20, 20) = 20, and b = 100 gives 50.
double default_mu_largest(double b) { return std::max(20.0, 5 * std::sqrt(b)); }

std::string coverage_rows(const Options& options, double b, std::vector<double>& rows) {
    // The range ends at the largest --mu value, or at --mu-max, or else at default_mu_largest(b).
    const double mu_largest = options.mu ? *std::max_element(options.mu->begin(), options.mu->end())
                                         : options.mu_largest.value_or(default_mu_largest(b));
    const fc::CountRange counts = fc::PoissonCoverage::counts_needed(b, mu_largest);
    std::string problem = "the coverage up to mu = ";
    append_number(problem, mu_largest);
    // Both limits are checked from counts_needed before any PoissonCoverage is built, so a refusal
    // costs no interval computation. Example: n1 = 0 and n2 = 20000 span 20001 counts, more than
    // 20000, and the background is refused.
    if (counts.n2 > fc::poisson_largest_count)
        return problem + " needs counts above " + std::to_string(fc::poisson_largest_count);
    if (counts.n2 - counts.n1 + 1 > most_coverage_counts)
        return problem + " needs the intervals of more than " + std::to_string(most_coverage_counts) + " counts";
    for (const Level& level : options.levels) {
        // A coverage is built for each level over the same range of mu.
        const fc::PoissonCoverage coverage(b, level, options.upper, mu_largest);
        if (options.mu) {
            // With --mu, each row has three values: cl, mu and the coverage at that mu. Otherwise
            // each step gives four: cl, mu, below and above. answer picks the layout of the same
            // width.
            for (const double mu : *options.mu) rows.insert(rows.end(), {level.cl, mu, coverage.at(mu)});
        } else {
            for (const fc::CoverageStep& step : coverage.steps())
                rows.insert(rows.end(), {level.cl, step.mu, step.below, step.above});
        }
    }
    return "";
}

std::string acceptance_rows(const Options& options, double b, std::vector<double>& rows) {
    for (const Level& level : options.levels)
        for (const double mu : *options.mu) {
            // Each row has four values: cl, mu, n1 and n2. The counts are cast to double because
            // rows holds only doubles.
            const fc::CountRange set = fc::poisson_acceptance(mu, b, level);
            rows.insert(rows.end(), {level.cl, mu, static_cast<double>(set.n1), static_cast<double>(set.n2)});
        }
    return "";
}

int answer_backgrounds(const Options& options, char** argv, const ReportLayout& layout, BackgroundRows add_rows) {
    // Shared by sensitivity, coverage and acceptance. Each positional value is read as one
    // background and refused on a reading problem or on the problem add_rows returns. Only a
    // background with no problem is answered, with its rows.
    AnswerRun run(options.format, layout);
    std::vector<double> rows;
    const char* const names[] = {"b"};
    answer_arguments(run, argv, options.values, names, [&](const std::string& where, auto texts) {
        const BackgroundReading b = read_background(texts[0]);
        if (!b.problem.empty()) return run.refuse(where, b.problem);
        rows.clear();
        const std::string problem = add_rows(options, b.b, rows);
        if (!problem.empty()) return run.refuse(where, problem);
        // The given values are just b, one value, matching the single given column of each layout
        // in answer.
        run.answer(std::span(&b.b, 1), rows);
    });
    return run.finish();
}

// The title states whether the ends shown are fixed or raw, since the same table differs between
// them.
std::string table_title(const Level& level, UpperEnd upper) {
    std::string title = "cl = ";
    append_number(title, level.cl);
    return title + (upper == UpperEnd::fixed ? ", upper ends fixed" : ", raw upper ends") +
           "; each cell: lower, upper (rounded half up to 2 decimals)";
}

// A table wider and longer than anyone reads, and as much as one holds in
// memory with ease.
constexpr std::size_t most_table_cells = 1'000'000;

int answer_table(const Options& options) {
    const std::vector<std::int64_t> ns(options.n->begin(), options.n->end());
    const std::vector<double>& bs = *options.b;
    // Any format but text writes every n, b pair in full as records, and the cell cap below
    // applies only to text.
    if (options.format != Format::text) {
        AnswerRun run(options.format, interval_layout);
        std::vector<double> rows;
        for (const std::int64_t n : ns)
            for (const double b : bs) answer_count(run, options, n, b, rows);
        return run.finish();
    }
    // The product is taken in doubles so a very large grid cannot wrap around a size_t and pass
    // the cap.
    if (static_cast<double>(ns.size()) * static_cast<double>(bs.size()) > static_cast<double>(most_table_cells))
        fail_usage("--table: more than " + std::to_string(most_table_cells) +
                   " cells to lay out (--format csv writes any number)");
    Output out;
    std::vector<fc::Interval> cells;
    // One table per level. Its cells are pushed n0 by n0, each across every b, the order given to
    // add_paper_table along with ns and bs.
    for (std::size_t k = 0; k < options.levels.size(); ++k) {
        cells.clear();
        for (const std::int64_t n : ns)
            for (const double b : bs) cells.push_back(fc::poisson_interval(n, b, options.levels[k], options.upper));
        // A blank line separates each table from the one before it.
        if (k > 0) out.text += '\n';
        add_paper_table(out.text, table_title(options.levels[k], options.upper), ns, bs, cells);
        // Each table is written as soon as it is complete, before the next level is computed.
        out.flush();
    }
    return all_answered;
}

int answer(const Options& options, char** argv) {
    // Each layout's row columns match, one for one, the values its rows function appends per row.
    switch (options.mode) {
        case Mode::intervals: return answer_intervals(options, argv);
        case Mode::table: return answer_table(options);
        case Mode::sensitivity:
            return answer_backgrounds(options, argv, {{{"b"}}, {{"cl"}, {"sensitivity"}}}, sensitivity_rows);
        case Mode::coverage:
            return answer_backgrounds(options, argv,
                                      options.mu ? ReportLayout{{{"b"}}, {{"cl"}, {"mu"}, {"coverage"}}}
                                                 : ReportLayout{{{"b"}}, {{"cl"}, {"mu"}, {"below"}, {"above"}}},
                                      coverage_rows);
        case Mode::acceptance:
            return answer_backgrounds(options, argv, {{{"b"}}, {{"cl"}, {"mu"}, {"n1", true}, {"n2", true}}},
                                      acceptance_rows);
    }
    // Reached only if mode holds a value that matches no enumerator.
    return could_not_run;
}

}  // namespace

int main(int argc, char** argv) {
    // The tool texts are set before the options are read, since reading may already end the run
    // with a usage error.
    set_tool_texts({"fcpoisson", usage_text});
    return answer(read_options(argc, argv), argv);
}
