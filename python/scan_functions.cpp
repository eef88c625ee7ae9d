// The scan's loops: the fit of observed counts over every node, their
// statistic at each point, and the critical values of a list of points
// from their toys. norvex.fc_scan checks the arguments first and names
// what is wrong; the model checks them again here, for a direct call.

#include "python/functions.hpp"
#include "python/interrupts.hpp"

#include "model/scan/scan.hpp"

#include <pybind11/numpy.h>

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace fcpy {

namespace py = pybind11;

namespace {

using Doubles = py::array_t<double, py::array::c_style | py::array::forcecast>;
using Indices = py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>;

// The `c_style` and `forcecast` flags of `Doubles` make the buffer row-major doubles, so the view
// spans rows * bins values from `data()`, one node per row. The view points into the array's
// buffer rather than copying it.
fcscan::RowsView rows_of(const Doubles& array, const char* name) {
    if (array.ndim() != 2) throw std::invalid_argument(std::string(name) + " must be 2-dimensional (nodes x bins)");
    const auto rows = static_cast<std::size_t>(array.shape(0)), bins = static_cast<std::size_t>(array.shape(1));
    return fcscan::RowsView{rows, bins, {array.data(), rows * bins}};
}

// Both F and A must be 2-dimensional; the name given to `rows_of` is the one its error message
// uses.
fcscan::ScanModel model_of(const Doubles& F, const Doubles& A, double s_max) {
    return fcscan::make_scan_model(rows_of(F, "F"), rows_of(A, "A"), s_max);
}

// Pairs `amplitudes[j]` with `nodes[j]`. A negative index is refused before the cast to `size_t`,
// where it would wrap to a huge node. An index past the last node is left to `check_point` at the
// caller.
std::vector<fcscan::Point> points_of(const Doubles& amplitudes, const Indices& nodes) {
    if (amplitudes.ndim() != 1 || nodes.ndim() != 1 || amplitudes.shape(0) != nodes.shape(0))
        throw std::invalid_argument("amplitudes and nodes must be 1-dimensional and of one length");
    std::vector<fcscan::Point> points;
    for (py::ssize_t j = 0; j < amplitudes.shape(0); ++j) {
        if (nodes.data()[j] < 0) throw std::invalid_argument("a node index is negative");
        points.push_back({amplitudes.data()[j], static_cast<std::size_t>(nodes.data()[j])});
    }
    return points;
}

// Copies the counts, then lets `check_counts` judge them against the model, naming them by `name`.
std::vector<double> counts_of(const fcscan::ScanModel& model, const Doubles& counts, const char* name) {
    if (counts.ndim() != 1) throw std::invalid_argument(std::string(name) + " must be 1-dimensional");
    std::vector<double> values(counts.data(), counts.data() + counts.shape(0));
    fcscan::check_counts(model, values, name);
    return values;
}

// The best fit of the observed counts over every node, and the statistic
// D(s, k) - D(best) at each point: (amplitude, node, deviance, statistics).
py::tuple scan_observed(const Doubles& F, const Doubles& A, double s_max, const Doubles& observed,
                        const Doubles& amplitudes, const Indices& nodes) {
    // The model is built first because the counts and each point are checked against it. All
    // points are checked before the fit, so a bad point is refused before any fitting work.
    const fcscan::ScanModel model = model_of(F, A, s_max);
    const std::vector<double> counts = counts_of(model, observed, "observed");
    const std::vector<fcscan::Point> points = points_of(amplitudes, nodes);
    for (const fcscan::Point& point : points) fcscan::check_point(model, point);
    const fcscan::Fit best = fcscan::fit_all_nodes(model, counts);
    // A non-finite best deviance means no node fits the counts, and subtracting it would leave no
    // usable statistic.
    if (!std::isfinite(best.deviance))
        throw std::invalid_argument("the observed counts are impossible at every node: a bin with counts has no "
                                    "expectation anywhere in [0, s_max]");
    py::array_t<double> statistics(static_cast<py::ssize_t>(points.size()));
    // Each statistic is the deviance at the point less the best one: a deviance of 12.4 against a
    // best of 10.0 gives 2.4.
    for (std::size_t j = 0; j < points.size(); ++j)
        statistics.mutable_data()[j] =
            fcscan::deviance_at(model, points[j].node, points[j].amplitude, counts.data()) - best.deviance;
    return py::make_tuple(best.amplitude, best.node, best.deviance, statistics);
}

// The critical value and its standard error at each point, the GIL
// released; Ctrl+C stops between blocks of toys.
py::tuple scan_critical(const Doubles& F, const Doubles& A, double s_max, const Doubles& amplitudes,
                        const Indices& nodes, std::int64_t toys, double cl, std::uint64_t seed) {
    // Checked before the cast to `size_t`, where a negative count of toys would wrap.
    if (toys < 1) throw std::invalid_argument("toys must be at least 1");
    const fcscan::ScanModel model = model_of(F, A, s_max);
    const std::vector<fcscan::Point> points = points_of(amplitudes, nodes);
    const fcscan::ToyRun run{seed, static_cast<std::size_t>(toys), cl};
    fcscan::check_run(run);
    for (const fcscan::Point& point : points) fcscan::check_point(model, point);
    std::vector<fcscan::Critical> results;
    // Made while the GIL is still held; the worker only polls it.
    InterruptWatch watch;
    {
        py::gil_scoped_release release;
        // Throwing `Interrupted` from between blocks unwinds out of `critical_value` on the next
        // poll after a signal.
        const fcscan::BetweenBlocks stop_on_signal = [&watch] {
            if (watch.signalled()) throw Interrupted{};
        };
        // Catching inside the released scope lets `release` reacquire the GIL before the signal is
        // turned into a Python error below.
        try {
            for (const fcscan::Point& point : points)
                results.push_back(fcscan::critical_value(model, point, run, stop_on_signal));
        } catch (const Interrupted&) {
        }
    }
    watch.raise_if_signalled();
    py::array_t<double> critical(static_cast<py::ssize_t>(points.size()));
    py::array_t<double> errors(static_cast<py::ssize_t>(points.size()));
    // Each point's value and standard error go to index j, in the order the points were given.
    for (std::size_t j = 0; j < points.size(); ++j) {
        critical.mutable_data()[j] = results[j].value;
        errors.mutable_data()[j] = results[j].standard_error;
    }
    return py::make_tuple(critical, errors);
}

// The statistic of each toy at one point, in the order of their blocks.
py::array_t<double> scan_toy_statistics(const Doubles& F, const Doubles& A, double s_max, double amplitude,
                                        std::int64_t node, std::int64_t toys, std::uint64_t seed) {
    // Both are checked before their casts to `size_t`, where a negative value would wrap.
    if (toys < 1 || node < 0) throw std::invalid_argument("toys must be at least 1 and node at least 0");
    const fcscan::ScanModel model = model_of(F, A, s_max);
    std::vector<double> statistics;
    {
        py::gil_scoped_release release;
        // No `InterruptWatch` or between-blocks callback is passed here, unlike `scan_critical`.
        statistics = fcscan::toy_statistics(model, {amplitude, static_cast<std::size_t>(node)},
                                            {seed, static_cast<std::size_t>(toys), 0.5});
    }
    // This `array_t` constructor copies the vector's doubles, so the array does not depend on the
    // local vector.
    return py::array_t<double>(static_cast<py::ssize_t>(statistics.size()), statistics.data());
}

}  // namespace

// Registers the three functions under the names the Python side calls.
void add_scan_functions(py::module_& module) {
    module.def("scan_observed", scan_observed);
    module.def("scan_critical", scan_critical);
    module.def("scan_toy_statistics", scan_toy_statistics);
}

}  // namespace fcpy
