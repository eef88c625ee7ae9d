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
// others go on alone, and the few that the clamped steps do not settle
// are found by fit_node's safeguarded search.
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

FCSCAN_VECTOR_CLONES
void deviances(const Lanes& lanes, const double* n, std::size_t bins, const double* s, double* deviance) {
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
            deviance[k] += mu - count + count * vector_log(count / mu);
        }
    }
}

// The clamped Newton steps of one node, from s on; the node's deviance,
// or NaN if the steps have not settled.
double settled_deviance(const ScanModel& model, std::size_t node, const double* n, double s, double tolerance) {
    const double* f = model.f_row(node);
    const double* a = model.a_row(node);
    for (int step = 0; step < more_steps; ++step) {
        double gradient = 0, curvature = 0;
        for (std::size_t i = 0; i < model.bins; ++i) {
            const double inverse = 1 / (f[i] + s * a[i]);
            const double ratio = n[i] * inverse;
            gradient += a[i] - a[i] * ratio;
            curvature += ratio * inverse * a[i] * a[i];
        }
        const double next = std::min(std::max(s - (curvature > 0 ? gradient / curvature : 0.0), 0.0), model.s_max);
        const bool settled = std::fabs(next - s) <= tolerance;
        s = next;
        if (settled) return deviance_at(model, node, s, n);
    }
    return NAN;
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
      deviance_(nodes_) {
    for (std::size_t k = 0; k < nodes_; ++k) {
        for (std::size_t i = 0; i < model.bins; ++i) {
            f_[i * nodes_ + k] = model.f_row(k)[i];
            a_[i * nodes_ + k] = model.a_row(k)[i];
            sum_a_[k] += model.a_row(k)[i];
        }
    }
}

double NodeSweep::least_deviance(const double* counts) {
    const Lanes lanes{nodes_, f_.data(), a_.data()};
    const std::size_t bins = model_.bins;
    start_amplitudes(lanes, counts, bins, model_.s_max, s_.data(), gradient_.data(), curvature_.data());
    for (int step = 0; step < newton_steps; ++step)
        newton_step(lanes, counts, bins, model_.s_max, sum_a_.data(), s_.data(), moved_.data(), gradient_.data(),
                    curvature_.data());
    deviances(lanes, counts, bins, s_.data(), deviance_.data());
    double least = INFINITY;
    const double tolerance = step_tolerance * model_.s_max;
    for (std::size_t k = 0; k < nodes_; ++k) {
        double d = 2 * deviance_[k];
        if (moved_[k] > tolerance) {
            d = settled_deviance(model_, k, counts, s_[k], tolerance);
            if (std::isnan(d)) d = fit_node(model_, k, counts).deviance;
        }
        least = std::min(least, d);
    }
    return least;
}

}  // namespace fcscan
