/*
 * Each rule maps one double to a phrase saying what is wrong, or to nullptr; require applies one
 * to every element of an array argument and raises ValueError quoting the first that fails.
 * Phrases are literals or function-local statics, so the pointer a rule returns stays valid after
 * it returns.
 */
#include "python/argument_checks.hpp"

#include "model/poisson/poisson.hpp"

#include <cmath>
#include <cstdint>
#include <string>

namespace fcpy {

const char* real_problem(double value) {
    if (std::isnan(value)) return "is not a number";
    if (std::isinf(value)) return "is infinite";
    return nullptr;
}

const char* positive_problem(double value) {
    if (const char* problem = real_problem(value)) return problem;
    return value > 0 ? nullptr : "is not positive";
}

// 68, 90, 95 and 99 are levels in percent, as fcgauss --cl takes them.
const char* level_problem(double value) {
    // NaN and infinities fail both comparisons and get the plain message; 90 gets the hint, 1.5
    // does not.
    if (value > 0 && value < 1) return nullptr;
    if (value >= 2 && value < 100) return "is not strictly between 0 and 1 (a level is a fraction: write 0.9 for 90 %)";
    return "is not strictly between 0 and 1";
}

const char* mean_problem(double value) {
    if (const char* problem = real_problem(value)) return problem;
    return value < 0 ? "is negative" : nullptr;
}

const char* count_problem(double value) {
    if (const char* problem = mean_problem(value)) return problem;
    if (value != std::floor(value)) return "is not a whole number";
    // Built once on first use; its c_str() outlives the call, as the Rule type needs.
    static const std::string beyond = "is beyond the largest count, " + std::to_string(fc::poisson_largest_count);
    if (value > static_cast<double>(fc::poisson_largest_count)) return beyond.c_str();
    return nullptr;
}

const char* background_problem(double value) {
    if (const char* problem = mean_problem(value)) return problem;
    static const std::string beyond =
        "is beyond the largest background, " + std::to_string(static_cast<std::int64_t>(fc::poisson_largest_background));
    if (value > fc::poisson_largest_background) return beyond.c_str();
    return nullptr;
}

// Means stop where backgrounds do.
const char* signal_problem(double value) {
    if (const char* problem = mean_problem(value)) return problem;
    static const std::string beyond =
        "is beyond the largest mean, " + std::to_string(static_cast<std::int64_t>(fc::poisson_largest_mean));
    if (value > fc::poisson_largest_mean) return beyond.c_str();
    return nullptr;
}

void require(const ArrayArgument& argument, Rule rule) {
    const Shape shape = argument.shape();
    const std::array<Operand, 1> own{argument.operand_over(shape)};
    const char* problem = nullptr;
    Index first_bad;
    {
        py::gil_scoped_release release;
        // The walk stops at the first element whose rule returns a phrase; first_bad is its flat
        // index, negative when none fails.
        first_bad = walk_until(shape, own, [&](Index, const std::array<double, 1>& value) {
            problem = rule(value[0]);
            return problem == nullptr;
        });
    }
    // The ValueError is built after the scope above has taken the GIL back.
    if (first_bad >= 0) throw py::value_error(element_quoted(argument, multi_index(shape, first_bad)) + " " + problem);
}

}  // namespace fcpy
