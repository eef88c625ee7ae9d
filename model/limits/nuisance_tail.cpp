#include "model/limits/nuisance_tail.hpp"

#include "model/limits/cls_ratio.hpp"
#include "model/nuisance/law.hpp"
#include "model/nuisance/sideband.hpp"

// The tail is integrated in its logarithm: far below its top (a count
// well under the background) E[P(N <= n0)] comes from the pdf's lower
// side, outside the window of the pdf's own bulk, which an expectation of
// the tail itself would integrate over and miss. P(N <= n0 | lambda) is
// log-concave in lambda, largest at 0 and turning about n0, where its
// product with the pdf is searched for from.

namespace fc::limits {

double log_nuisance_count_at_most(Count n0, double mu, const Nuisance& nuisance) {
    if (has_sideband(nuisance)) return nuisance::sideband_log_count_at_most(n0, mu, nuisance);
    const nuisance::MeanLaw law(nuisance, mu);
    const auto log_tail = [n0](double lambda) { return log_count_at_most(n0, lambda); };
    if (law.fixed()) return log_tail(law.point());
    return law.log_expectation(log_tail, static_cast<double>(n0));
}

}  // namespace fc::limits
