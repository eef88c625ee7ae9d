#pragma once

// One log-normal share of a count: E[P(k | e^(u + s Z))] for a standard
// normal Z, the probability of k from a term whose log has median u and
// sd s. Internal to the model.

#include "model/nuisance/model.hpp"

#include <optional>
#include <vector>

namespace fc::nuisance {

// ln E[P(k | e^(u + s Z))] to about 1e-14 relative, or nothing where the
// rule cannot show it has converged.
std::optional<double> log_lognormal_share(Count k, double u, double s);

// The same for k = 0..top together, NaN where not had. The last few
// (u, s, top) asked for are kept per thread: a background's terms do not
// depend on mu, and every probability at every mu asks for them again.
// The values depend on (top, u, s) alone, never on earlier calls.
std::vector<double> log_lognormal_shares(Count top, double u, double s);

}  // namespace fc::nuisance
