#include "tools/fcpoisson/interval_rows.hpp"

#include "tools/fcpoisson/settings.hpp"

namespace fctools {

ReportLayout interval_layout(const PoissonOptions& options) {
    return {{{"n", true}, {"b"}}, {{"cl"}, {"lower"}, {"upper"}}, poisson_settings(options)};
}

void answer_count(AnswerRun& run, const PoissonOptions& options, std::int64_t n, double b, std::vector<double>& rows) {
    rows.clear();
    for (const fc::Level& level : options.levels) {
        const fc::Interval interval = fc::poisson_interval(n, b, level, options.upper);
        rows.insert(rows.end(), {level.cl, interval.lower, interval.upper});
    }
    const double given[] = {static_cast<double>(n), b};
    run.answer(given, rows);
}

}  // namespace fctools
