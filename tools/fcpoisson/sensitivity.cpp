/*
 * Writes each background's sensitivity rows through answer_backgrounds: one Feldman-Cousins row
 * per confidence level, with a fix column only when fix_in_rows holds.
 */
#include "model/poisson/poisson.hpp"
#include "model/nuisance/nuisance.hpp"
#include "tools/fcpoisson/background_run.hpp"
#include "tools/fcpoisson/methods.hpp"
#include "tools/fcpoisson/modes.hpp"

namespace fctools {

namespace {

std::string sensitivity_rows(const PoissonOptions& options, double b, std::vector<double>& rows) {
    const fc::Nuisance estimates = estimates_at(options.nuisance, b);
    // The fix depends only on the estimates and options, so it is worked out once per background.
    const bool fixed = row_fixed(options, fc::Method::fc, estimates);
    // One row per level. With no nuisance option, the plain-background overload is used.
    for (const fc::Level& level : options.levels)
        add_method_row(rows, options, fc::Method::fc, level.cl,
                       {options.nuisance.given ? fc::poisson_sensitivity(estimates, level, options.upper)
                                               : fc::poisson_sensitivity(b, level, options.upper)},
                       fixed);
    return "";
}

}  // namespace

// Under uncertain estimates the fix comes and goes with them: each row
// says whether its upper ends were fixed.
int answer_sensitivity(const PoissonOptions& options, char** argv) {
    std::vector<Column> row{{"cl"}, {"sensitivity"}};
    // --method is refused in this mode, and it is not --expected, so add_method_row writes no
    // method code and each row matches these columns.
    if (fix_in_rows(options)) row.push_back(method_fix_column());
    return answer_backgrounds(options, argv, std::move(row), sensitivity_rows);
}

}  // namespace fctools
