// --expected: the expected upper limits of an experiment that sees
// background alone, for each method: the mean, the median and the edges
// of the one- and two-sigma bands of the distribution of U(n) over
// n ~ Poisson(b).

#include "model/limits/expected_limits.hpp"
#include "model/limits/nuisance_limits.hpp"
#include "tools/fcpoisson/background_run.hpp"
#include "tools/fcpoisson/methods.hpp"
#include "tools/fcpoisson/modes.hpp"


namespace fctools {

namespace {

std::string expected_rows(const PoissonOptions& options, double b, std::vector<double>& rows) {
    if (b > fc::roe_woodroofe_expected_largest_background)
        for (const fc::Method method : options.methods)
            if (method == fc::Method::rw)
                return "Roe-Woodroofe expected limits are computed for b up to 100000 only (a belt for each count "
                       "within reach of b would take minutes)";
    for (const fc::Level& level : options.levels)
        for (const fc::Method method : options.methods) {
            const fc::ExpectedLimits e = options.nuisance.given
                                             ? fc::poisson_expected(estimates_at(options.nuisance, b), level, method, options.upper)
                                             : fc::poisson_expected(b, level, method, options.upper);
            add_method_row(rows, options, method, level.cl, {e.mean, e.minus2, e.minus1, e.median, e.plus1, e.plus2},
                           row_fixed(options, method, estimates_at(options.nuisance, b)));
        }
    return "";
}

}  // namespace

int answer_expected(const PoissonOptions& options, char** argv) {
    std::vector<Column> row{{"cl"}, method_column()};
    // the band edges by name and, in a LaTeX table, as a paper heads them
    const std::pair<const char*, const char*> values[] = {{"mean", "mean"},           {"minus2", "$-2\\sigma$"},
                                                          {"minus1", "$-1\\sigma$"}, {"median", "median"},
                                                          {"plus1", "$+1\\sigma$"},  {"plus2", "$+2\\sigma$"}};
    for (const auto& [name, head] : values) row.push_back({name, false, nullptr, false, head});
    if (fix_in_rows(options)) row.push_back(method_fix_column());
    return answer_backgrounds(options, argv, std::move(row), expected_rows);
}

}  // namespace fctools
