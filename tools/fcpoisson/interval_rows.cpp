#include "tools/fcpoisson/interval_rows.hpp"

#include "model/limits/nuisance_limits.hpp"
#include "tools/fcpoisson/methods.hpp"
#include "tools/fcpoisson/settings.hpp"
#include "tools/model_message.hpp"

#include <stdexcept>
#include <string_view>

namespace fctools {

// A sideband's count and tau stand where b and b_sigma would; the
// coverage keeps its b, the truth, and has tau after it.
std::vector<Column> given_columns(const PoissonOptions& options, std::vector<Column> given) {
    if (sideband(options.nuisance)) {
        const bool truth = options.mode == Mode::coverage;
        if (!truth) std::erase_if(given, [](const Column& c) { return std::string_view(c.name) == "b"; });
        if (!truth) given.push_back({"b_sideband", true});
        given.insert(given.end(), {{"tau"}, {"eff"}, {"eff_sigma"}});
        return given;
    }
    if (options.nuisance.given) given.insert(given.end(), {{"b_sigma"}, {"eff"}, {"eff_sigma"}});
    return given;
}

void add_given(std::vector<double>& given, const PoissonOptions& options, const fc::Nuisance& estimates) {
    if (sideband(options.nuisance)) {
        if (options.mode != Mode::coverage) {
            given.pop_back();  // the b a record starts with
            given.push_back(static_cast<double>(estimates.sideband));
        }
        given.insert(given.end(), {estimates.tau, estimates.eff, estimates.eff_sigma});
        return;
    }
    if (options.nuisance.given) given.insert(given.end(), {estimates.b_sigma, estimates.eff, estimates.eff_sigma});
}

ReportLayout interval_layout(const PoissonOptions& options) {
    std::vector<Column> row{{"cl"}};
    if (method_in_rows(options)) row.push_back(method_column());
    row.insert(row.end(), {{"lower"}, {"upper"}});
    if (fix_in_rows(options)) row.push_back(method_fix_column());
    return {given_columns(options, {{"n", true}, {"b"}}), std::move(row), poisson_settings(options)};
}

fc::Interval count_interval(const PoissonOptions& options, fc::Method method, std::int64_t n,
                            const fc::Nuisance& estimates, const fc::Level& level) {
    if (options.nuisance.given) return fc::method_interval(method, n, estimates, level, options.upper);
    return fc::method_interval(method, n, estimates.b, level, options.upper);
}

// With --method, a row per level and method, the methods side by side
// under each level. A method or estimates that refuse the count (Roe-
// Woodroofe, where its belt breaks what its exact walk needs; an
// uncertainty outside the domain) leave it unanswered.
std::string answer_count(AnswerRun& run, const PoissonOptions& options, std::int64_t n, const fc::Nuisance& estimates,
                         std::vector<double>& rows) {
    rows.clear();
    for (const fc::Level& level : options.levels)
        for (const fc::Method method : options.methods) {
            fc::Interval interval;
            try {
                interval = count_interval(options, method, n, estimates, level);
            } catch (const std::runtime_error& refusal) {
                return model_message(refusal);
            } catch (const std::domain_error& refusal) {
                return model_message(refusal);
            }
            add_method_row(rows, options, method, level.cl, {interval.lower, interval.upper},
                           row_fixed(options, method, estimates));
        }
    std::vector<double> given{static_cast<double>(n), estimates.b};
    add_given(given, options, estimates);
    run.answer(given, rows);
    return "";
}

}  // namespace fctools
