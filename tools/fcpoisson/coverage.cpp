#include "model/poisson.hpp"
#include "tools/decimal_number.hpp"
#include "tools/fcpoisson/background_run.hpp"
#include "tools/fcpoisson/modes.hpp"

#include <algorithm>
#include <cmath>

namespace fctools {

namespace {

// More intervals than a coverage may ask for: 20000 (b near 4.6e5 at the
// default range) take 0.6 s, and a list of 100001 mu at b = 6.9e5 1.7 s.
constexpr std::int64_t most_coverage_counts = 20'000;

double default_mu_largest(double b) { return std::max(20.0, 5 * std::sqrt(b)); }

std::string coverage_rows(const PoissonOptions& options, double b, std::vector<double>& rows) {
    const double mu_largest = options.mu ? *std::max_element(options.mu->begin(), options.mu->end())
                                         : options.mu_largest.value_or(default_mu_largest(b));
    const fc::CountRange counts = fc::PoissonCoverage::counts_needed(b, mu_largest);
    std::string problem = "the coverage up to mu = ";
    append_number(problem, mu_largest);
    if (counts.n2 > fc::poisson_largest_count)
        return problem + " needs counts above " + std::to_string(fc::poisson_largest_count);
    if (counts.n2 - counts.n1 + 1 > most_coverage_counts)
        return problem + " needs the intervals of more than " + std::to_string(most_coverage_counts) + " counts";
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
