#pragma once

// One log-normal share of a count: E[P(k | e^(u + s Z))] for a standard
// normal Z, the probability of k from a term whose log has median u and
// sd s. Internal to the model.

#include "model/nuisance/model.hpp"

#include <optional>

namespace fc::nuisance {

// ln E[P(k | e^(u + s Z))] to about 1e-14 relative, or nothing where the
// rule cannot show it has converged. The last few terms asked for are
// kept per thread (a background's do not depend on mu, and every
// probability at every mu asks for them again).
std::optional<double> log_lognormal_share(Count k, double u, double s);

}  // namespace fc::nuisance
