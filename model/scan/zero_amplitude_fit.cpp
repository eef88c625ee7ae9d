/*
 * Scores every node for a block of toys through one BLAS product over precomputed ln F, keeps the
 * nodes within an error margin of the lowest score, and takes the least of their deviances
 * recomputed at amplitude 0. The object keeps a reference to the model, which must outlive it.
 */
#include "model/scan/zero_amplitude_fit.hpp"

#include "model/scan/fit.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

extern "C" {
void dgemm_(const char* transa, const char* transb, const int* m, const int* n, const int* k, const double* alpha,
            const double* a, const int* lda, const double* b, const int* ldb, const double* beta, double* c,
            const int* ldc);
void openblas_set_num_threads(int threads);
}

namespace fcscan {

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

// Scans run one block a core; OpenBLAS's own threads would only compete.
void one_blas_thread() {
    // Only the first construction sets the thread count, even when several threads build fits at
    // once.
    static std::once_flag once;
    std::call_once(once, [] { openblas_set_num_threads(1); });
}

// C (toys x nodes, row-major) = counts (toys x bins) . log_f^T, through
// the column-major BLAS as C^T = log_f^T' . counts'.
std::vector<double> counts_times_logs(const std::vector<double>& counts, const std::vector<double>& log_f,
                                      std::size_t toys, std::size_t nodes, std::size_t bins) {
    std::vector<double> product(toys * nodes);
    const int m = static_cast<int>(nodes), n = static_cast<int>(toys), k = static_cast<int>(bins);
    const double one = 1, zero = 0;
    // The row-major nodes x bins log_f is, to the BLAS, a column-major bins x nodes matrix of
    // leading dimension bins, hence "T"; the counts are likewise bins x toys, and the nodes x toys
    // column-major result is toys x nodes row-major.
    dgemm_("T", "N", &m, &n, &k, &one, log_f.data(), &k, counts.data(), &k, &zero, product.data(), &m);
    return product;
}

}  // namespace

ZeroAmplitudeFit::ZeroAmplitudeFit(const ScanModel& model)
    : model_(model),
      log_f_(model.nodes * model.bins),
      sum_f_(model.nodes),
      largest_log_(model.bins),
      zero_nodes_(model.bins) {
    one_blas_thread();
    for (std::size_t k = 0; k < model.nodes; ++k) {
        const double* f = model.f_row(k);
        double sum = 0;
        for (std::size_t i = 0; i < model.bins; ++i) {
            sum += f[i];
            if (f[i] > 0) {
                // A zero F leaves log_f_ at its initial 0 and records the node in zero_nodes_
                // instead, so the product stays finite.
                log_f_[k * model.bins + i] = std::log(f[i]);
                largest_log_[i] = std::max(largest_log_[i], std::fabs(log_f_[k * model.bins + i]));
            } else {
                zero_nodes_[i].push_back(k);
            }
        }
        sum_f_[k] = sum;
        largest_sum_ = std::max(largest_sum_, sum);
    }
}

std::vector<double> ZeroAmplitudeFit::least_deviances(const std::vector<double>& counts, std::size_t toys) const {
    const std::size_t nodes = model_.nodes, bins = model_.bins;
    const std::vector<double> product = counts_times_logs(counts, log_f_, toys, nodes, bins);
    std::vector<double> least(toys, infinity);
    std::vector<double> score(nodes);
    for (std::size_t t = 0; t < toys; ++t) {
        const double* n = counts.data() + t * bins;
        // A bound on the BLAS's error in any score of this toy, with room.
        double magnitude = largest_sum_;
        for (std::size_t i = 0; i < bins; ++i) magnitude += n[i] * largest_log_[i];
        // For 10 bins and a magnitude of 1000 the margin is 48 x 2^-53 x 1000, about 5.3e-12.
        const double margin = 4 * static_cast<double>(bins + 2) * 0x1p-53 * magnitude;
        for (std::size_t k = 0; k < nodes; ++k) score[k] = sum_f_[k] - product[t * nodes + k];
        for (std::size_t i = 0; i < bins; ++i)
            if (n[i] > 0)
                for (const std::size_t k : zero_nodes_[i]) score[k] = infinity;
        const double lowest = *std::min_element(score.begin(), score.end());
        if (lowest == infinity) continue;
        for (std::size_t k = 0; k < nodes; ++k)
            if (score[k] <= lowest + margin) least[t] = std::min(least[t], deviance_at(model_, k, 0, n));
    }
    return least;
}

}  // namespace fcscan
