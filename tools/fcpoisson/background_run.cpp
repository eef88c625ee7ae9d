/*
 * Runs the modes that answer each B argument. Each argument is read as one background or as a
 * list, and each background's rows are filled by the mode's BackgroundRows function. The run then
 * records them after b and the estimates' columns, or refuses that background with a message.
 * Model exceptions raised while filling rows become refusals, so one failing background does not
 * stop the others. With a sideband outside the coverage mode, the sideband stands for the
 * background, so one record at b = 0 is answered and the B arguments are not read.
 */
#include "tools/fcpoisson/background_run.hpp"

#include "tools/count_reading.hpp"
#include "tools/decimal_number.hpp"
#include "tools/fcpoisson/interval_rows.hpp"
#include "tools/fcpoisson/settings.hpp"
#include "tools/model_message.hpp"
#include "tools/number_ranges.hpp"

#include <span>
#include <stdexcept>

namespace fctools {

namespace {

// The backgrounds of one argument: a number, or a list as --b takes it
// (0:10:0.5,20); a problem when any is not a background.
struct BackgroundList {
    std::vector<double> values;
    std::string problem;
};

// Text with no comma or colon is a single background; anything else goes through read_ranges, and
// each of its values is checked here.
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

// A method that refuses a count it needs (Roe-Woodroofe, where its belt
// breaks what its exact walk needs) refuses the background.
std::string rows_or_refusal(BackgroundRows add_rows, const PoissonOptions& options, double b, std::vector<double>& rows) {
    // domain_error derives from logic_error, not runtime_error, so both catches are needed; rows
    // are cleared so that rows from levels answered before the throw are not kept.
    try {
        return add_rows(options, b, rows);
    } catch (const std::runtime_error& refusal) {
        rows.clear();
        return model_message(refusal);
    } catch (const std::domain_error& refusal) {  // estimates outside the domain
        rows.clear();
        return model_message(refusal);
    }
}

}  // namespace

int answer_backgrounds(const PoissonOptions& options, char** argv, std::vector<Column> row, BackgroundRows add_rows) {
    AnswerRun run(options.format, {given_columns(options, {{"b"}}), std::move(row), poisson_settings(options)});
    std::vector<double> rows;
    // The sideband record is refused as a whole under the option names, since no argument gave it.
    if (sideband(options.nuisance) && options.mode != Mode::coverage) {  // one record: the sideband's
        const std::string problem = rows_or_refusal(add_rows, options, 0, rows);
        if (!problem.empty()) {
            run.refuse("--b-sideband and --tau", problem);
            return run.finish();
        }
        // add_given drops this leading 0 and puts the sideband count in its place.
        std::vector<double> given{0};
        add_given(given, options, estimates_at(options.nuisance, 0));
        run.answer(given, rows);
        return run.finish();
    }
    const char* const names[] = {"b"};
    answer_arguments(run, argv, options.values, names, [&](const std::string& where, auto texts) {
        const BackgroundList bs = read_background_list(texts[0]);
        if (!bs.problem.empty()) return run.refuse(where, bs.problem);
        // A list gives one record per background, each with its rows rebuilt from empty; a refused
        // background is reported and the rest are still answered.
        for (const double b : bs.values) {
            rows.clear();
            const std::string problem = rows_or_refusal(add_rows, options, b, rows);
            if (!problem.empty()) {
                run.refuse(where, problem);
                continue;
            }
            std::vector<double> given{b};
            add_given(given, options, estimates_at(options.nuisance, b));
            run.answer(given, rows);
        }
    });
    return run.finish();
}

}  // namespace fctools
