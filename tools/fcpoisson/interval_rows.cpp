#include "tools/fcpoisson/interval_rows.hpp"

#include "tools/fcpoisson/methods.hpp"
#include "tools/fcpoisson/settings.hpp"

#include <stdexcept>

namespace fctools {

ReportLayout interval_layout(const PoissonOptions& options) {
    if (options.methods_given)
        return {{{"n", true}, {"b"}}, {{"cl"}, method_column(), {"lower"}, {"upper"}}, poisson_settings(options)};
    return {{{"n", true}, {"b"}}, {{"cl"}, {"lower"}, {"upper"}}, poisson_settings(options)};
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
            if (options.methods_given) rows.insert(rows.end(), {level.cl, method_code(method)});
            else rows.push_back(level.cl);
            rows.insert(rows.end(), {interval.lower, interval.upper});
        }
    const double given[] = {static_cast<double>(n), b};
    run.answer(given, rows);
    return "";
}

}  // namespace fctools
