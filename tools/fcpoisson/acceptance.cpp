/*
 * Answers --acceptance: for each background, at every level and every mu of the --mu list, the
 * range of counts n1 to n2 that the Feldman-Cousins belt accepts, as rows cl,mu,n1,n2 that
 * answer_backgrounds records after b.
 */
#include "model/poisson/poisson.hpp"
#include "tools/fcpoisson/background_run.hpp"
#include "tools/fcpoisson/modes.hpp"

namespace fctools {

namespace {

// Levels are the outer loop and mu the inner, four values per row; options.mu is dereferenced, so
// this mode reads a --mu list, and it never refuses a background.
std::string acceptance_rows(const PoissonOptions& options, double b, std::vector<double>& rows) {
    for (const fc::Level& level : options.levels)
        for (const double mu : *options.mu) {
            const fc::CountRange set = fc::poisson_acceptance(mu, b, level);
            rows.insert(rows.end(), {level.cl, mu, static_cast<double>(set.n1), static_cast<double>(set.n2)});
        }
    return "";
}

}  // namespace

int answer_acceptance(const PoissonOptions& options, char** argv) {
    return answer_backgrounds(options, argv, {{"cl"}, {"mu"}, {"n1", true}, {"n2", true}},
                              acceptance_rows);
}

}  // namespace fctools
