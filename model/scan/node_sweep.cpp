#include "model/scan/node_sweep.hpp"

#include "model/scan/fit.hpp"
#include "model/scan/vector_log.hpp"

#include <algorithm>
#include <cmath>

namespace fcscan {

namespace {

// Newton's convergence is quadratic: from the least-squares start four
// steps leave the last one below the tolerance for most nodes (five or
// six give the same answers, no faster on the oscillation example); the
// others go on in lanes of their own, and the few that the clamped steps
// do not settle are found by fit_node's safeguarded search.
constexpr int newton_steps = 4;
constexpr int more_steps = 30;
constexpr double step_tolerance = 1e-9;

// x86-64's baseline has 2-wide vectors; AVX2 doubles that where the
// processor has it. Without fused multiply-adds (-ffp-contract=off) both
// round every operation alike.
#if defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__)
#define FCSCAN_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define FCSCAN_VECTOR_CLONES
#endif

struct Lanes {
    std::size_t nodes;
    const double* f;
    const double* a;
};

FCSCAN_VECTOR_CLONES
void start_amplitudes(const Lanes& lanes, const double* n, std::size_t bins, double s_max, double* s,
                      double* numerator, double* denominator) {
    const std::size_t nodes = lanes.nodes;
    for (std::size_t k = 0; k < nodes; ++k) numerator[k] = denominator[k] = 0;
    for (std::size_t i = 0; i < bins; ++i) {
        const double weight = 1 / std::max(n[i], 1.0);
        const double* f = lanes.f + i * nodes;
        const double* a = lanes.a + i * nodes;
        for (std::size_t k = 0; k < nodes; ++k) {
            numerator[k] += a[k] * (n[i] - f[k]) * weight;
            denominator[k] += a[k] * a[k] * weight;
        }
    }
    for (std::size_t k = 0; k < nodes; ++k) {
        const double start = denominator[k] > 0 ? numerator[k] / denominator[k] : 0.0;
        s[k] = std::min(std::max(start, 0.0), s_max);
    }
}

// One clamped Newton step for every node; moved[k] is how far it went.
FCSCAN_VECTOR_CLONES
void newton_step(const Lanes& lanes, const double* n, std::size_t bins, double s_max, const double* sum_a,
                 double* s, double* moved, double* gradient, double* curvature) {
    const std::size_t nodes = lanes.nodes;
    for (std::size_t k = 0; k < nodes; ++k) {
        gradient[k] = sum_a[k];
        curvature[k] = 0;
    }
    for (std::size_t i = 0; i < bins; ++i) {
        if (n[i] == 0) continue;  // such a bin adds A_i to the gradient, in sum_a
        const double count = n[i];
        const double* f = lanes.f + i * nodes;
        const double* a = lanes.a + i * nodes;
        for (std::size_t k = 0; k < nodes; ++k) {
            const double inverse = 1 / (f[k] + s[k] * a[k]);
            const double ratio = count * inverse;
            gradient[k] -= a[k] * ratio;
            curvature[k] += ratio * inverse * a[k] * a[k];
        }
    }
    for (std::size_t k = 0; k < nodes; ++k) {
        const double step = curvature[k] > 0 ? gradient[k] / curvature[k] : 0.0;
        const double next = std::min(std::max(s[k] - step, 0.0), s_max);
        moved[k] = std::fabs(next - s[k]);
        s[k] = next;
    }
}

// Half the deviance less its part that no node changes, sum_i n ln n - n:
// sum_i mu - n ln mu, with no division (a division costs as much as the
// rest of the term). The part left out is added to the least of them.
FCSCAN_VECTOR_CLONES
void node_deviances(const Lanes& lanes, const double* n, std::size_t bins, const double* s, double* deviance) {
    const std::size_t nodes = lanes.nodes;
    for (std::size_t k = 0; k < nodes; ++k) deviance[k] = 0;
    for (std::size_t i = 0; i < bins; ++i) {
        const double count = n[i];
        const double* f = lanes.f + i * nodes;
        const double* a = lanes.a + i * nodes;
        if (count == 0) {
            for (std::size_t k = 0; k < nodes; ++k) deviance[k] += f[k] + s[k] * a[k];
            continue;
        }
        for (std::size_t k = 0; k < nodes; ++k) {
            const double mu = f[k] + s[k] * a[k];
            deviance[k] += mu - count * vector_log(mu);
        }
    }
}

double shared_deviance(const double* n, std::size_t bins) {
    double sum = 0;
    for (std::size_t i = 0; i < bins; ++i)
        if (n[i] > 0) sum += n[i] * vector_log(n[i]) - n[i];
    return sum;
}

}  // namespace

bool NodeSweep::suits(const ScanModel& model) {
    for (std::size_t j = 0; j < model.F.size(); ++j)
        if (!(model.F[j] >= min_expectation && model.F[j] + model.s_max * model.A[j] >= min_expectation)) return false;
    return true;
}

NodeSweep::NodeSweep(const ScanModel& model)
    : model_(model),
      nodes_(model.nodes),
      f_(model.F.size()),
      a_(model.A.size()),
      sum_a_(nodes_),
      has_a_(nodes_),
      s_(nodes_),
      moved_(nodes_),
      gradient_(nodes_),
      curvature_(nodes_),
      deviance_(nodes_),
      unsettled_(nodes_) {
    for (std::size_t k = 0; k < nodes_; ++k) {
        for (std::size_t i = 0; i < model.bins; ++i) {
            f_[i * nodes_ + k] = model.f_row(k)[i];
            a_[i * nodes_ + k] = model.a_row(k)[i];
            sum_a_[k] += model.a_row(k)[i];
        }
    }
}

// The nodes whose last step still moved, gathered into lanes of their
// own, take further steps together; after a fixed number of steps on the
// whole set only a few are left (about a fifth with a strong signal), and
// stepping all of them again would cost more than the gathering.
void NodeSweep::settle_the_rest(const double* counts, double tolerance) {
    const std::size_t bins = model_.bins;
    rest_.clear();
    for (std::size_t k = 0; k < nodes_; ++k)
        if (moved_[k] > tolerance) rest_.push_back(k);
    const std::size_t m = rest_.size();
    if (m == 0) return;
    rest_f_.resize(bins * m);
    rest_a_.resize(bins * m);
    rest_sum_a_.resize(m);
    rest_s_.resize(m);
    for (std::size_t j = 0; j < m; ++j) {
        const std::size_t k = rest_[j];
        for (std::size_t i = 0; i < bins; ++i) {
            rest_f_[i * m + j] = f_[i * nodes_ + k];
            rest_a_[i * m + j] = a_[i * nodes_ + k];
        }
        rest_sum_a_[j] = sum_a_[k];
        rest_s_[j] = s_[k];
    }
    const Lanes lanes{m, rest_f_.data(), rest_a_.data()};
    for (int step = 0; step < more_steps; ++step) {
        newton_step(lanes, counts, bins, model_.s_max, rest_sum_a_.data(), rest_s_.data(), moved_.data(),
                    gradient_.data(), curvature_.data());
        if (*std::max_element(moved_.begin(), moved_.begin() + static_cast<std::ptrdiff_t>(m)) <= tolerance) break;
    }
    // moved_ now holds the gathered nodes' last steps: spread them back.
    for (std::size_t j = m; j-- > 0;) {
        s_[rest_[j]] = rest_s_[j];
        unsettled_[j] = moved_[j] > tolerance;
    }
}

double NodeSweep::least_deviance(const double* counts) {
    const Lanes lanes{nodes_, f_.data(), a_.data()};
    const std::size_t bins = model_.bins;
    const double tolerance = step_tolerance * model_.s_max;
    start_amplitudes(lanes, counts, bins, model_.s_max, s_.data(), gradient_.data(), curvature_.data());
    for (int step = 0; step < newton_steps; ++step)
        newton_step(lanes, counts, bins, model_.s_max, sum_a_.data(), s_.data(), moved_.data(), gradient_.data(),
                    curvature_.data());
    settle_the_rest(counts, tolerance);
    node_deviances(lanes, counts, bins, s_.data(), deviance_.data());
    double least = INFINITY;
    for (std::size_t k = 0; k < nodes_; ++k) least = std::min(least, deviance_[k]);
    least = 2 * (least + shared_deviance(counts, bins));
    // Those the steps did not settle: the safeguarded search.
    for (std::size_t j = 0; j < rest_.size(); ++j)
        if (unsettled_[j]) least = std::min(least, fit_node(model_, rest_[j], counts).deviance);
    return least;
}

}  // namespace fcscan
