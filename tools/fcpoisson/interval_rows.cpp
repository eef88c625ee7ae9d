#include "tools/fcpoisson/interval_rows.hpp"

#include "tools/fcpoisson/methods.hpp"
#include "tools/fcpoisson/settings.hpp"

#include <stdexcept>

namespace fctools {

ReportLayout interval_layout(const PoissonOptions& options) {
    std::vector<Column> row{{"cl"}};
    if (method_in_rows(options)) row.push_back(method_column());
    row.insert(row.end(), {{"lower"}, {"upper"}});
    if (fix_in_rows(options)) row.push_back(method_fix_column());
    return {{{"n", true}, {"b"}}, std::move(row), poisson_settings(options)};
}

// With --method, a row per level and method, the methods side by side
// under each level.
std::string answer_count(AnswerRun& run, const PoissonOptions& options, std::int64_t n, double b,
                         std::vector<double>& rows) {
    rows.clear();
    for (const fc::Level& level : options.levels)
        for (const fc::Method method : options.methods) {
            fc::Interval interval;
            try {
                interval = fc::method_interval(method, n, b, level, options.upper);
            } catch (const std::runtime_error& refusal) {
                return refusal.what();
            }
            add_method_row(rows, options, method, level.cl, {interval.lower, interval.upper});
        }
    const double given[] = {static_cast<double>(n), b};
    run.answer(given, rows);
    return "";
}

}  // namespace fctools
