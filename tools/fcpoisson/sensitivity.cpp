#include "model/poisson/poisson.hpp"
#include "model/nuisance/nuisance.hpp"
#include "tools/fcpoisson/background_run.hpp"
#include "tools/fcpoisson/modes.hpp"

namespace fctools {

namespace {

std::string sensitivity_rows(const PoissonOptions& options, double b, std::vector<double>& rows) {
    for (const fc::Level& level : options.levels)
        rows.insert(rows.end(), {level.cl, options.nuisance.given
                                               ? fc::poisson_sensitivity(estimates_at(options.nuisance, b), level, options.upper)
                                               : fc::poisson_sensitivity(b, level, options.upper)});
    return "";
}

}  // namespace

int answer_sensitivity(const PoissonOptions& options, char** argv) {
    return answer_backgrounds(options, argv, {{"cl"}, {"sensitivity"}}, sensitivity_rows);
}

}  // namespace fctools
