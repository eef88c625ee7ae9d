#include "model/poisson.hpp"
#include "tools/decimal_number.hpp"
#include "tools/fcpoisson/background_run.hpp"
#include "tools/fcpoisson/modes.hpp"

#include <algorithm>
#include <cmath>

namespace fctools {

namespace {

double default_mu_largest(double b) { return std::max(20.0, 5 * std::sqrt(b)); }

std::string coverage_rows(const PoissonOptions& options, double b, std::vector<double>& rows) {
    const double mu_largest = options.mu ? *std::max_element(options.mu->begin(), options.mu->end())
                                         : options.mu_largest.value_or(default_mu_largest(b));
    if (const std::string refusal = fc::PoissonCoverage::refusal(b, mu_largest); !refusal.empty()) {
        std::string problem = "the coverage up to mu = ";
        append_number(problem, mu_largest);
        return problem + " " + refusal;
    }
    for (const fc::Level& level : options.levels) {
        const fc::PoissonCoverage coverage(b, level, options.upper, mu_largest);
        if (options.mu) {
            for (const double mu : *options.mu) rows.insert(rows.end(), {level.cl, mu, coverage.at(mu)});
        } else {
            for (const fc::CoverageStep& step : coverage.steps())
                rows.insert(rows.end(), {level.cl, step.mu, step.below, step.above});
        }
    }
    return "";
}

}  // namespace

int answer_coverage(const PoissonOptions& options, char** argv) {
    return answer_backgrounds(options, argv,
                              options.mu ? std::vector<Column>{{"cl"}, {"mu"}, {"coverage"}}
                                         : std::vector<Column>{{"cl"}, {"mu"}, {"below"}, {"above"}},
                              coverage_rows);
}

}  // namespace fctools
