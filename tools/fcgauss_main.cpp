// fcgauss: exact Feldman-Cousins intervals for the mean of a Gaussian
// bounded below by zero, at any confidence level, for the shell and for
// scripts. No table: every end is computed from the belt itself.
//
//   fcgauss [--cl LIST] [--format text|csv|json] X SIGMA [X SIGMA ...]
//   fcgauss [--cl LIST] [--format text|csv|json] -f FILE     (- for standard input)

#include "model/gauss/gauss.hpp"
#include "tools/answer_run.hpp"
#include "tools/common_options.hpp"
#include "tools/decimal_number.hpp"
#include "tools/measurement.hpp"
#include "tools/tool_exit.hpp"

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace fctools;
using fc::Interval;
using fc::Level;
using fc::measured_interval;

constexpr char usage_text[] =
    "usage: fcgauss [--cl LIST] [--format text|csv|json] X SIGMA [X SIGMA ...]\n"
    "       fcgauss [--cl LIST] [--format text|csv|json] -f FILE\n"
    "       fcgauss --help\n";

constexpr char help_text[] =
    "fcgauss: Feldman-Cousins confidence intervals for the mean mu >= 0 of a\n"
    "Gaussian, from a measured mean x and its standard deviation sigma. Every\n"
    "end is computed exactly (to 1e-9 sigma, or 1e-12 relative when larger),\n"
    "at any confidence level and any x / sigma; no table is read.\n"
    "\n"
    "usage: fcgauss [--cl LIST] [--format text|csv|json] X SIGMA [X SIGMA ...]\n"
    "       fcgauss [--cl LIST] [--format text|csv|json] -f FILE\n"
    "\n"
    "  X SIGMA ...      measurements given as arguments, in pairs; a pair may\n"
    "                   be one argument, written as a line of a file is\n"
    "                   (1.2,0.5 or \"-0.8 1.0\")\n"
    "  -f FILE          measurements from FILE (- for standard input), one a\n"
    "                   line: x and sigma separated by blanks, tabs or one\n"
    "                   comma; blank lines and lines starting with # are skipped\n"
    "  --cl LIST        confidence levels, comma-separated: fractions (0.9),\n"
    "                   percentages (90 or 90%) or multiples of sigma (2sigma,\n"
    "                   erf(2/sqrt 2)); a bare 1 is refused: write 1% or the level;\n"
    "                   default: 0.6826894921370859 (1sigma),0.9,0.95,0.99\n"
    "  --format FORMAT  text (default): a block per measurement, for people;\n"
    "                   csv: header x,sigma,cl,lower,upper, a row per\n"
    "                   measurement and level; json: an array of objects with\n"
    "                   those keys. Numbers are the shortest text that reads\n"
    "                   back to the same double.\n"
    "  -h, --help       this text\n"
    "\n"
    "Each option may be given once.\n"
    "sigma must be positive and finite, x finite. A line or pair that is not\n"
    "gets one message on standard error, with its line or argument number;\n"
    "the others are answered all the same.\n"
    "\n"
    "Exit status: 0 when everything was answered, 1 when a line or pair was\n"
    "refused, 2 for a usage error, no measurements (none given, or a file\n"
    "with none) or input or output that failed.\n";

using Options = CommonOptions;

// The lambda answers false for every argument it is offered, so no option beyond the common ones
// is taken here; the three checks after it end the run as usage errors.
Options read_options(int argc, char** argv) {
    Options options = read_arguments(argc, argv, help_text, [](int&) { return false; });
    if (options.format == Format::latex) fail_usage("--format latex is fcpoisson --table's; fcgauss writes text, csv and json");
    if (options.file && !options.values.empty()) fail_usage("give measurements either as arguments or with -f, not both");
    if (!options.file && options.values.empty()) fail_usage("no measurements");
    return options;
}

// The given columns x and sigma, then the row columns cl, lower and upper, and no settings; these
// give the csv header x,sigma,cl,lower,upper.
const ReportLayout layout{{{"x"}, {"sigma"}}, {{"cl"}, {"lower"}, {"upper"}}, {}};

// One measurement at every level, or refused when an end cannot be
// written as a double.
void answer(AnswerRun& run, const Options& options, const Measurement& m, const std::string& where,
            std::vector<double>& rows) {
    // rows is reused from one measurement to the next, so it is emptied first; each level then
    // appends three values in the layout's row order, for example 12 values with the four default
    // levels.
    rows.clear();
    for (const Level& level : options.levels) {
        const Interval interval = measured_interval(m.x, m.sigma, level);
        // Returning here, before run.answer, refuses the whole measurement, so the levels already
        // computed are not written.
        if (!std::isfinite(interval.upper) || !std::isfinite(interval.lower))
            return run.refuse(where, "an end of the interval lies beyond the largest double");
        rows.insert(rows.end(), {level.cl, interval.lower, interval.upper});
    }
    // The given values must follow the layout's given columns, x then sigma.
    const double given[] = {m.x, m.sigma};
    run.answer(given, rows);
}

// The measurements' answers, and the rows of one, kept from one to the next.
struct Answers {
    // A reference, so the options must outlive the Answers that holds it.
    const Options& options;
    AnswerRun run;
    std::vector<double> rows;

    explicit Answers(const Options& o) : options(o), run(o.format, layout) {}

    void take(const MeasurementReading& reading, const std::string& where) {
        // A refused reading gets its message and a measurement is answered; any other kind of
        // reading is passed over without output.
        if (reading.kind == MeasurementReading::refused) return run.refuse(where, reading.problem);
        if (reading.kind == MeasurementReading::measurement) answer(run, options, reading.value, where, rows);
    }
};

// The three texts give the names of the two halves of a pair and a sample pair, as
// answer_pair_arguments takes them.
int answer_arguments(const Options& options, char** argv) {
    Answers answers(options);
    answer_pair_arguments(answers.run, argv, options.values, {"x", "sigma", "1.2 0.5"},
                          [&](const std::string& where, auto texts) {
                              answers.take(read_measurement(texts[0], texts[1]), where);
                          });
    // finish gives the exit status, 0 or 1 by the help text, by whether every pair was answered.
    return answers.run.finish();
}

int answer_file(const Options& options) {
    // The input is opened before any output is written.
    const int fd = open_input(options.file);
    Answers answers(options);
    answer_lines(answers.run, fd, options.file, [&](const std::string& where, auto texts) {
        answers.take(read_measurement_line(texts[0]), where);
    });
    // finish_input gives the run's status; "measurements" names what a file with none of them
    // lacks.
    return finish_input(answers.run, options.file, "measurements");
}

}  // namespace

int main(int argc, char** argv) {
    // Set before read_options, since a usage error raised while reading the options reports with
    // the tool's name and usage text.
    set_tool_texts({"fcgauss", usage_text});
    const Options options = read_options(argc, argv);
    // read_options has already refused giving both a file and arguments, so exactly one path is
    // taken.
    return options.file ? answer_file(options) : answer_arguments(options, argv);
}
