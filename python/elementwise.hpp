#pragma once

// A model function applied to arguments broadcast together, as numpy
// applies its own: the loop runs in C++ with the GIL released, and the
// results are floats for scalar arguments, float64 arrays of the
// broadcast shape otherwise.

#include "python/argument_checks.hpp"
#include "python/interrupts.hpp"
#include "tools/model_message.hpp"

#include <pybind11/pybind11.h>

#include <array>
#include <exception>
#include <stdexcept>
#include <string>

namespace fcpy {

// An argument as a function declares it: its name, what the caller gave,
// what its every element must satisfy, and the axes of length 1 it takes
// after its own (1 for the rows of a table, see ArrayArgument).
struct Input {
    const char* name;
    py::handle value;
    Rule rule;
    Index axes_after = 0;
};

// Thrown by a kernel for an element the model answers for, but not in a
// call of bounded time or memory: its text follows the elements quoted.
struct Refusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The shape the arguments broadcast to; ValueError naming them and their
// shapes when they do not.
Shape shape_together(const ArrayArgument* const* arguments, std::size_t count);

// "x[2] = 1e+308, sigma[2] = 1e-300, cl = 0.9": each argument's element
// read at position `flat` of the broadcast shape.
std::string elements_quoted(const ArrayArgument* const* arguments, std::size_t count, const Shape& shape, Index flat);

// A new float64 array of this shape; MemoryError, before any work, when
// it cannot be held.
py::array_t<double> result_array(const Shape& shape);

// Reads the inputs in order (each a private copy, see read_argument),
// checks their shapes, allocates the results, checks each argument's
// elements in turn, then runs the kernel over the broadcast shape.
//
// kernel(values, results) sets an element's M results from its N argument
// values, in the inputs' order. It returns false when they cannot be given
// (an end beyond the largest double); the call then raises ValueError
// quoting the elements, followed by `failure`. So does an exception from
// the model, with its text, and a Refusal with its own. Ctrl+C raises
// KeyboardInterrupt between two elements, or inside one that calls
// stop_if_interrupted. A single result comes back alone, more as a tuple.
template <std::size_t M, std::size_t N, class Kernel>
py::object apply_elementwise(const std::array<Input, N>& inputs, Kernel kernel, const char* failure = "") {
    std::array<ArrayArgument, N> read;
    std::array<const ArrayArgument*, N> arguments;
    for (std::size_t k = 0; k < N; ++k) {
        read[k] = read_argument(inputs[k].name, inputs[k].value);
        read[k].axes_after = inputs[k].axes_after;
        arguments[k] = &read[k];
    }
    const Shape shape = shape_together(arguments.data(), N);
    std::array<Operand, N> operands;
    for (std::size_t k = 0; k < N; ++k) operands[k] = arguments[k]->operand_over(shape);
    std::array<py::array_t<double>, M> results;
    std::array<double*, M> out;
    for (std::size_t m = 0; m < M; ++m) {
        results[m] = result_array(shape);
        out[m] = results[m].mutable_data();
    }
    for (std::size_t k = 0; k < N; ++k) require(read[k], inputs[k].rule);

    std::string problem = failure;
    InterruptWatch interrupts;
    Index failed;
    {
        const WatchedElements watched(interrupts);
        py::gil_scoped_release release;
        failed = walk_until(shape, operands, [&](Index flat, const std::array<double, N>& values) {
            std::array<double, M> element;
            try {
                if (!kernel(values, element)) return false;
            } catch (const Interrupted&) {
                return false;
            } catch (const Refusal& refusal) {
                problem = refusal.what();
                return false;
            } catch (const std::exception& error) {
                problem = "the model cannot compute it: " + fctools::model_message(error);
                return false;
            }
            for (std::size_t m = 0; m < M; ++m) out[m][flat] = element[m];
            return !interrupts.signalled();
        });
    }
    interrupts.raise_if_signalled();
    if (failed >= 0) throw py::value_error(elements_quoted(arguments.data(), N, shape, failed) + ": " + problem);

    py::tuple answer(M);
    for (std::size_t m = 0; m < M; ++m)
        answer[m] = shape.empty() ? py::object(py::float_(out[m][0])) : py::object(results[m]);
    if constexpr (M == 1) return answer[0];
    return answer;
}

}  // namespace fcpy
