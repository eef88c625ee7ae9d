#include "tools/fcpoisson/background_run.hpp"

#include "tools/count_reading.hpp"
#include "tools/fcpoisson/settings.hpp"

#include <span>

namespace fctools {

int answer_backgrounds(const PoissonOptions& options, char** argv, std::vector<Column> row, BackgroundRows add_rows) {
    AnswerRun run(options.format, {{{"b"}}, std::move(row), poisson_settings(options)});
    std::vector<double> rows;
    const char* const names[] = {"b"};
    answer_arguments(run, argv, options.values, names, [&](const std::string& where, auto texts) {
        const BackgroundReading b = read_background(texts[0]);
        if (!b.problem.empty()) return run.refuse(where, b.problem);
        rows.clear();
        const std::string problem = add_rows(options, b.b, rows);
        if (!problem.empty()) return run.refuse(where, problem);
        run.answer(std::span(&b.b, 1), rows);
    });
    return run.finish();
}

}  // namespace fctools
