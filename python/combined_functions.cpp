// The combined channels' loop: one interval (Feldman-Cousins, CLs or the
// flat-prior Bayesian limit, as the Python function chose) for all the channels together,
// Ctrl+C checked between the steps of its search (an interval of many
// channels runs for seconds). The Python function has checked each
// channel's values, naming the channel; the model checks its domain.

#include "python/functions.hpp"
#include "python/interrupts.hpp"

#include "model/combine/combine.hpp"
#include "tools/model_message.hpp"

#include <pybind11/stl.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fcpy {

namespace {

namespace py = pybind11;

py::tuple combined_interval(const std::vector<double>& n, const std::vector<double>& b, const std::vector<double>& w,
                            double cl, const std::string& method, const std::vector<double>& b_sigma,
                            const std::vector<double>& w_sigma, double shared_sigma, const std::string& nuisance) {
    std::vector<fc::Channel> channels;
    for (std::size_t i = 0; i < n.size(); ++i)
        channels.push_back({static_cast<std::int64_t>(n[i]), b[i], w[i], b_sigma[i], w_sigma[i]});
    const fc::CombinedSpread spread{nuisance == "lognormal" ? fc::NuisancePdf::lognormal : fc::NuisancePdf::gauss,
                                    shared_sigma};
    InterruptWatch interrupts;
    std::optional<fc::Interval> interval;
    std::string problem;
    {
        const WatchedElements watched(interrupts);
        py::gil_scoped_release release;
        try {
            const fc::Level level = fc::level_with_content(cl);
            interval = method == "bayes" ? fc::combined_bayes_interval(channels, level, spread, stop_if_interrupted)
                       : method == "cls" ? fc::combined_cls_interval(channels, level, spread, stop_if_interrupted)
                                         : fc::combined_interval(channels, level, stop_if_interrupted, spread);
        } catch (const Interrupted&) {
        } catch (const std::exception& error) {
            problem = fctools::model_message(error);
        }
    }
    interrupts.raise_if_signalled();
    if (!problem.empty()) throw py::value_error(problem);
    return py::make_tuple(interval->lower, interval->upper);
}

// The coverage at each mu: every interval solved once, Ctrl+C checked
// between them.
std::vector<double> combined_coverage(const std::vector<double>& b, const std::vector<double>& w,
                                      const std::vector<double>& mu, double cl) {
    std::vector<fc::Channel> channels;
    for (std::size_t i = 0; i < b.size(); ++i) channels.push_back({0, b[i], w[i]});
    double top = 0;
    for (const double m : mu) top = std::max(top, m);
    InterruptWatch interrupts;
    std::vector<double> coverage;
    std::string problem;
    {
        const WatchedElements watched(interrupts);
        py::gil_scoped_release release;
        try {
            const fc::CombinedCoverage curve(channels, fc::level_with_content(cl), top, stop_if_interrupted);
            for (const double m : mu) coverage.push_back(curve.at(m));
        } catch (const Interrupted&) {
        } catch (const std::exception& error) {
            problem = fctools::model_message(error);
        }
    }
    interrupts.raise_if_signalled();
    if (!problem.empty()) throw py::value_error(problem);
    return coverage;
}

}  // namespace

void add_combined_functions(py::module_& module) {
    module.def("combined_interval", combined_interval);
    module.def("combined_coverage", combined_coverage);
}

}  // namespace fcpy
