/*
 * Checks the F and A rows handed in, and counts, against the limits of a scan, throwing
 * std::invalid_argument with a message naming the first bad shape or element, then copies F and A
 * into one full row per node. make_scan_model validates shapes, then values, then copies, so a
 * returned ScanModel holds only checked data.
 */
#include "model/scan/scan_model.hpp"

#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string>

namespace fcscan {

namespace {

[[noreturn]] void refuse(const std::string& what) { throw std::invalid_argument(what); }

std::string element(const char* name, std::size_t row, std::size_t bin, std::size_t rows) {
    std::ostringstream out;
    // A one-row view is named at row 0, the row actually read, whatever node was being checked.
    out << name << "[" << (rows == 1 ? 0 : row) << ", " << bin << "]";
    return out.str();
}

std::size_t node_count(const RowsView& F, const RowsView& A) {
    if (F.rows == 0 || A.rows == 0 || F.bins == 0) refuse("F and A need at least one row and one bin");
    if (F.bins != A.bins)
        refuse("F has " + std::to_string(F.bins) + " bins and A has " + std::to_string(A.bins) + ": they must agree");
    if (F.bins > max_bins) refuse("more than " + std::to_string(max_bins) + " bins");
    if (F.values.size() != F.rows * F.bins || A.values.size() != A.rows * A.bins)
        refuse("F or A holds fewer values than its shape says");
    // One row broadcasts over the other's nodes: F 1 x 10 with A 5 x 10 gives 5 nodes, while F 3 x
    // 10 with A 5 x 10 is refused.
    if (F.rows != 1 && A.rows != 1 && F.rows != A.rows)
        refuse("F has " + std::to_string(F.rows) + " rows (nodes) and A has " + std::to_string(A.rows) +
               ": they must agree, or one of them have a single row");
    return F.rows == 1 ? A.rows : F.rows;
}

// Row `node` of a view with one row or one a node.
const double* row_of(const RowsView& view, std::size_t node) {
    return view.values.data() + (view.rows == 1 ? 0 : node) * view.bins;
}

void check_expectations(const RowsView& F, const RowsView& A, double s_max, std::size_t nodes) {
    for (std::size_t k = 0; k < nodes; ++k) {
        const double* f = row_of(F, k);
        const double* a = row_of(A, k);
        for (std::size_t i = 0; i < F.bins; ++i) {
            if (!std::isfinite(f[i])) refuse(element("F", k, i, F.rows) + " is not finite");
            if (!std::isfinite(a[i])) refuse(element("A", k, i, A.rows) + " is not finite");
            if (f[i] < 0) refuse(element("F", k, i, F.rows) + " is negative: an expectation at s = 0");
            // mu is linear in s: its ends bound it, computed as the fit computes it.
            const double top = f[i] + s_max * a[i];
            // The negated test also refuses a NaN; an s_max A that overflows to minus infinity
            // fails here, and one that overflows to plus infinity fails the next test.
            if (!(top >= 0))
                refuse("F + s_max A is negative at [" + std::to_string(k) + ", " + std::to_string(i) +
                       "]: an expectation below 0 at s = s_max");
            if (f[i] > max_expectation || top > max_expectation)
                refuse("an expectation above 1e8 at [" + std::to_string(k) + ", " + std::to_string(i) + "]");
        }
    }
}

}  // namespace

ScanModel make_scan_model(const RowsView& F, const RowsView& A, double s_max) {
    if (!(std::isfinite(s_max) && s_max > 0)) refuse("s_max must be a finite number above 0");
    ScanModel model;
    model.nodes = node_count(F, A);
    model.bins = F.bins;
    model.s_max = s_max;
    check_expectations(F, A, s_max, model.nodes);
    model.F.resize(model.nodes * model.bins);
    model.A.resize(model.nodes * model.bins);
    model.no_amplitude = true;
    for (std::size_t k = 0; k < model.nodes; ++k) {
        for (std::size_t i = 0; i < model.bins; ++i) {
            // A one-row view is repeated into every node's row, so later code indexes by node
            // alone: F of 1 x 3 with 4 nodes fills 12 values.
            model.F[k * model.bins + i] = row_of(F, k)[i];
            model.A[k * model.bins + i] = row_of(A, k)[i];
            // no_amplitude stays true only when every element of A is exactly 0; -0.0 compares
            // equal to 0 and counts as zero.
            if (row_of(A, k)[i] != 0) model.no_amplitude = false;
        }
    }
    return model;
}

void check_counts(const ScanModel& model, std::span<const double> counts, const char* name) {
    if (counts.size() != model.bins)
        refuse(std::string(name) + " has " + std::to_string(counts.size()) + " bins and the model " +
               std::to_string(model.bins));
    for (std::size_t i = 0; i < counts.size(); ++i) {
        const double n = counts[i];
        const std::string at = std::string(name) + "[" + std::to_string(i) + "]";
        // The finiteness test comes first: a NaN passes the sign test and would otherwise be
        // reported as not a whole number.
        if (!std::isfinite(n)) refuse(at + " is not finite");
        if (n < 0) refuse(at + " is negative");
        if (n != std::floor(n)) refuse(at + " is not a whole number");
        if (n > max_expectation) refuse(at + " is above 1e8");
    }
}

}  // namespace fcscan
