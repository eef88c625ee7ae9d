#include "tools/fcpoisson/background_run.hpp"

#include "tools/count_reading.hpp"
#include "tools/decimal_number.hpp"
#include "tools/fcpoisson/settings.hpp"
#include "tools/number_ranges.hpp"

#include <span>

namespace fctools {

namespace {

// The backgrounds of one argument: a number, or a list as --b takes it
// (0:10:0.5,20); a problem when any is not a background.
struct BackgroundList {
    std::vector<double> values;
    std::string problem;
};

BackgroundList read_background_list(std::string_view text) {
    if (text.find_first_of(",:") == std::string_view::npos) {
        const BackgroundReading b = read_background(text);
        if (!b.problem.empty()) return {{}, b.problem};
        return {{b.b}, ""};
    }
    RangeList list = read_ranges(text, "b");
    if (!list.problem.empty()) return {{}, list.problem};
    for (const double b : list.values)
        if (!(b >= 0 && b <= fc::poisson_largest_background)) {
            std::string problem = "b ";
            append_number(problem, b);
            return {{}, problem + " in " + quoted(text) + " is not a number from 0 to 10000000"};
        }
    return {std::move(list.values), ""};
}

}  // namespace

int answer_backgrounds(const PoissonOptions& options, char** argv, std::vector<Column> row, BackgroundRows add_rows) {
    AnswerRun run(options.format, {{{"b"}}, std::move(row), poisson_settings(options)});
    std::vector<double> rows;
    const char* const names[] = {"b"};
    answer_arguments(run, argv, options.values, names, [&](const std::string& where, auto texts) {
        const BackgroundList bs = read_background_list(texts[0]);
        if (!bs.problem.empty()) return run.refuse(where, bs.problem);
        for (const double b : bs.values) {
            rows.clear();
            const std::string problem = add_rows(options, b, rows);
            if (!problem.empty()) {
                run.refuse(where, problem);
                continue;
            }
            run.answer(std::span(&b, 1), rows);
        }
    });
    return run.finish();
}

}  // namespace fctools
