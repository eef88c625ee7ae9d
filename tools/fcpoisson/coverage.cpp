/*
 * Answers --coverage: for each background, the probability that a method's intervals at a level
 * contain the true mu. With a --mu list, each listed mu gets one coverage value. Without one, the
 * coverage is given as steps up to mu_largest, each with its values below and above the step's mu.
 * Runs with estimates go through nuisance_coverage_rows, where a sideband or an uncertain
 * background or efficiency has its own coverage type, and estimates with no spread fall back to
 * the known-background coverage at eff times mu. Each row goes through add_method_row, matching
 * the columns that answer_coverage chose.
 */
#include "model/poisson/poisson.hpp"
#include "model/nuisance/nuisance.hpp"
#include "tools/decimal_number.hpp"
#include "tools/fcpoisson/background_run.hpp"
#include "tools/fcpoisson/methods.hpp"
#include "tools/fcpoisson/modes.hpp"

#include <algorithm>
#include <cmath>

namespace fctools {

namespace {

// For example b = 4 gives max(20, 10) = 20, and b = 100 gives max(20, 50) = 50.
double default_mu_largest(double b) { return std::max(20.0, 5 * std::sqrt(b)); }

// The coverage of one method's intervals at one level.
fc::PoissonCoverage method_coverage(const PoissonOptions& options, fc::Method method, const fc::Level& level, double b,
                                    double mu_largest) {
    // Feldman-Cousins builds its coverage from its own belt; any other method supplies the
    // interval of each count n through the lambda.
    if (method == fc::Method::fc) return fc::PoissonCoverage(b, level, options.upper, mu_largest);
    return fc::PoissonCoverage(b, mu_largest,
                               [&](std::int64_t n) { return fc::method_interval(method, n, b, level, options.upper); });
}

// The coverage up to mu_largest, or why it is not computed.
std::string coverage_refusal(double b, double mu_largest) {
    // An empty refusal means the coverage can be computed; otherwise the mu bound is put in front,
    // as in "the coverage up to mu = 50 " followed by the model's reason.
    const std::string refusal = fc::PoissonCoverage::refusal(b, mu_largest);
    if (refusal.empty()) return "";
    std::string problem = "the coverage up to mu = ";
    append_number(problem, mu_largest);
    return problem + " " + refusal;
}

// Estimates with no spread: a known efficiency scales the mean, so the
// coverage at mu is the known background's at eff mu.
std::string scaled_coverage_rows(const PoissonOptions& options, const fc::Nuisance& truth, std::vector<double>& rows) {
    // The estimates are checked at every level before any coverage is computed.
    for (const fc::Level& level : options.levels) fc::check_nuisance(truth, level);
    double largest = 0;
    // The known-background coverage is evaluated at eff times mu, so its bound is the largest
    // scaled mean; for example eff 0.5 with a list up to 40 gives 20.
    for (const double mu : *options.mu) largest = std::max(largest, truth.eff * mu);
    if (std::string refusal = coverage_refusal(truth.b, largest); !refusal.empty()) return refusal;
    // Computed once, since neither the method nor the truth changes across levels.
    const bool fixed = row_fixed(options, fc::Method::fc, truth);
    for (const fc::Level& level : options.levels) {
        const fc::PoissonCoverage coverage(truth.b, level, options.upper, largest);
        for (const double mu : *options.mu)
            add_method_row(rows, options, fc::Method::fc, level.cl, {mu, coverage.at(truth.eff * mu)}, fixed);
    }
    return "";
}

// With an uncertain efficiency or background: the coverage at each mu
// of the list, the experiment's estimate drawn about the truth.
std::string nuisance_coverage_rows(const PoissonOptions& options, double b, std::vector<double>& rows) {
    const fc::Nuisance truth = estimates_at(options.nuisance, b);
    // The sideband coverage takes no mu bound, so no refusal is checked first.
    if (sideband(options.nuisance)) {
        for (const fc::Level& level : options.levels) {
            const fc::SidebandCoverage coverage(truth, level);
            for (const double mu : *options.mu)
                add_method_row(rows, options, fc::Method::fc, level.cl, {mu, coverage.at(mu)}, false);
        }
        return "";
    }
    // With both spreads zero, the scaled known-background path is used instead of
    // NuisanceCoverage.
    if (truth.b_sigma == 0 && truth.eff_sigma == 0) return scaled_coverage_rows(options, truth, rows);
    for (const fc::Level& level : options.levels) {
        const fc::NuisanceCoverage coverage(truth, level);
        for (const double mu : *options.mu)
            add_method_row(rows, options, fc::Method::fc, level.cl, {mu, coverage.at(mu)}, false);
    }
    return "";
}

std::string coverage_rows(const PoissonOptions& options, double b, std::vector<double>& rows) {
    if (options.nuisance.given) return nuisance_coverage_rows(options, b, rows);
    // The bound is the list's largest mu, else --mu-largest, else the default; with b = 100 and
    // neither given, it is 50.
    const double mu_largest = options.mu ? *std::max_element(options.mu->begin(), options.mu->end())
                                         : options.mu_largest.value_or(default_mu_largest(b));
    if (std::string refusal = coverage_refusal(b, mu_largest); !refusal.empty()) return refusal;
    for (const fc::Level& level : options.levels)
        for (const fc::Method method : options.methods) {
            const fc::PoissonCoverage coverage = method_coverage(options, method, level, b, mu_largest);
            // Inside the method loop because whether the row is fixed depends on the method.
            const bool fixed = row_fixed(options, method, estimates_at(options.nuisance, b));
            // A list gives one coverage value per mu; otherwise each step of the coverage gives
            // mu, below and above, matching the columns chosen in answer_coverage.
            if (options.mu) {
                for (const double mu : *options.mu) add_method_row(rows, options, method, level.cl, {mu, coverage.at(mu)}, fixed);
            } else {
                for (const fc::CoverageStep& step : coverage.steps())
                    add_method_row(rows, options, method, level.cl, {step.mu, step.below, step.above}, fixed);
            }
        }
    return "";
}

}  // namespace

int answer_coverage(const PoissonOptions& options, char** argv) {
    // The order here must match the values that coverage_rows passes to add_method_row: cl, the
    // method if shown, then mu with coverage or with below and above, then the fix if shown.
    std::vector<Column> row{{"cl"}};
    if (method_in_rows(options)) row.push_back(method_column());
    if (options.mu) row.insert(row.end(), {{"mu"}, {"coverage"}});
    else row.insert(row.end(), {{"mu"}, {"below"}, {"above"}});
    if (fix_in_rows(options)) row.push_back(method_fix_column());
    return answer_backgrounds(options, argv, std::move(row), coverage_rows);
}

}  // namespace fctools
