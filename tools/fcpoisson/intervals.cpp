/*
 * Answers the default mode: the interval of each count at every level and method. Counts come from
 * N B argument pairs, from counts alone when a sideband gives the background, or from the lines of
 * a file. take routes each reading: a refused one gets its message, a skipped one nothing, and a
 * count goes to answer_count, whose refusal is reported. A file's layout is settled only at its
 * first line with values, so a file whose lines carry their own estimates gets columns for them
 * without an option.
 */
#include "model/poisson/poisson.hpp"
#include "tools/count_reading.hpp"
#include "tools/fcpoisson/interval_rows.hpp"
#include "tools/fcpoisson/modes.hpp"

#include <string>

namespace fctools {

namespace {

void take(AnswerRun& run, const PoissonOptions& options, const CountReading& reading, const fc::Nuisance& estimates,
          const std::string& where, std::vector<double>& rows) {
    if (reading.kind == CountReading::refused) return run.refuse(where, reading.problem);
    // Any kind other than refused or count, such as a skipped line, writes nothing.
    if (reading.kind != CountReading::count) return;
    if (const std::string problem = answer_count(run, options, reading.n, estimates, rows); !problem.empty())
        run.refuse(where, problem);
}

// A file whose lines carry their own estimates needs no option: the
// first line that holds values decides whether the run has columns for
// them, in every format, before anything is written.
int answer_file(const PoissonOptions& given) {
    const int fd = open_input(given.file);
    // A copy, because nuisance.given may be switched on once the first line is seen.
    PoissonOptions options = given;
    // The layout is deferred so nothing is written until choose_layout below has fixed the
    // columns.
    AnswerRun run(options.format, interval_layout(options), AnswerRun::Deferred{});
    bool decided = false;
    std::vector<double> rows;
    answer_lines(run, fd, options.file, [&](const std::string& where, auto texts) {
        EstimatesReading reading = read_estimates_line(texts[0], options.nuisance);
        // Skipped lines, such as blank or comment lines, do not decide the layout.
        if (!decided && reading.count.kind != CountReading::skipped) {
            decided = true;
            if (reading.own_estimates && !options.nuisance.given) {
                options.nuisance.given = true;
                // The line is read again with estimates given, because the first reading was made
                // without them.
                reading = read_estimates_line(texts[0], options.nuisance);
            }
            run.choose_layout(interval_layout(options));
        }
        take(run, options, reading.count, reading.estimates, where, rows);
    });
    return finish_input(run, options.file, "counts");
}

}  // namespace

int answer_intervals(const PoissonOptions& options, char** argv) {
    if (options.file) return answer_file(options);
    AnswerRun run(options.format, interval_layout(options));
    std::vector<double> rows;
    if (sideband(options.nuisance)) {  // counts alone: the sideband is the background
        const char* const names[] = {"n"};
        answer_arguments(run, argv, options.values, names, [&](const std::string& where, auto texts) {
            // Each argument is a count alone, read with "0" as its background text, and its
            // estimates come from the sideband at b = 0.
            take(run, options, read_count(texts[0], "0"), estimates_at(options.nuisance, 0), where, rows);
        });
        return run.finish();
    }
    answer_pair_arguments(run, argv, options.values, {"n", "b", "3 3.2"}, [&](const std::string& where, auto texts) {
        // The estimates are taken at the background that this pair gives.
        const CountReading reading = read_count(texts[0], texts[1]);
        take(run, options, reading, estimates_at(options.nuisance, reading.b), where, rows);
    });
    return run.finish();
}

}  // namespace fctools
