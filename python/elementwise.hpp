#pragma once

// A model function applied to arguments broadcast together, as numpy
// applies its own: the loop runs in C++ with the GIL released, and the
// results are floats for scalar arguments, float64 arrays of the
// broadcast shape otherwise.

#include "python/argument_checks.hpp"

#include <pybind11/pybind11.h>

#include <array>
#include <exception>
#include <string>

namespace fcpy {

// The shape the arguments broadcast to; ValueError naming them and their
// shapes when they do not.
Shape shape_together(const ArrayArgument* const* arguments, std::size_t count);

// "x[2] = 1e+308, sigma[2] = 1e-300, cl = 0.9": each argument's element
// read at position `flat` of the broadcast shape.
std::string elements_quoted(const ArrayArgument* const* arguments, std::size_t count, const Shape& shape, Index flat);

// An argument and what its every element must satisfy.
struct Checked {
    const ArrayArgument* argument;
    Rule rule;
};

// Checks the arguments' shapes, allocates the results (a call too large
// raises MemoryError here, before any work), checks each argument's
// elements in turn, then runs the kernel over the broadcast shape.
//
// kernel(values, results) sets an element's M results from its N argument
// values. It returns false when they cannot be given (an end beyond the
// largest double); the call then raises ValueError quoting the elements,
// followed by `failure`. So does an exception from the model, with its
// text. A single result comes back alone, more as a tuple.
template <std::size_t M, std::size_t N, class Kernel>
py::object apply_elementwise(const std::array<Checked, N>& checked, Kernel kernel, const char* failure = "") {
    std::array<const ArrayArgument*, N> arguments;
    for (std::size_t k = 0; k < N; ++k) arguments[k] = checked[k].argument;
    const Shape shape = shape_together(arguments.data(), N);
    std::array<Operand, N> operands;
    for (std::size_t k = 0; k < N; ++k) operands[k] = arguments[k]->operand_over(shape);
    std::array<py::array_t<double>, M> results;
    std::array<double*, M> out;
    for (std::size_t m = 0; m < M; ++m) {
        results[m] = py::array_t<double>(shape);
        out[m] = results[m].mutable_data();
    }
    for (const Checked& c : checked) require(*c.argument, c.rule);

    std::string problem = failure;
    Index failed;
    {
        py::gil_scoped_release release;
        failed = walk_until(shape, operands, [&](Index flat, const std::array<double, N>& values) {
            std::array<double, M> element;
            try {
                if (!kernel(values, element)) return false;
            } catch (const std::exception& error) {
                problem = std::string("the model cannot compute it: ") + error.what();
                return false;
            }
            for (std::size_t m = 0; m < M; ++m) out[m][flat] = element[m];
            return true;
        });
    }
    if (failed >= 0) throw py::value_error(elements_quoted(arguments.data(), N, shape, failed) + ": " + problem);

    py::tuple answer(M);
    for (std::size_t m = 0; m < M; ++m)
        answer[m] = shape.empty() ? py::object(py::float_(out[m][0])) : py::object(results[m]);
    if constexpr (M == 1) return answer[0];
    return answer;
}

}  // namespace fcpy
