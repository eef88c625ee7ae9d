#pragma once

// One argument of the module's functions: whatever the caller gave (a
// number, a list, an array of any shape whose elements are integers or
// reals) read as float64, with what was given kept for the messages.

#include "python/broadcast.hpp"

#include <pybind11/numpy.h>

#include <string>

namespace fcpy {

namespace py = pybind11;

struct ArrayArgument {
    const char* name;
    py::array given;             // the caller's value as an array
    py::array values;            // the same as float64; a copy only when needed

    Shape shape() const;
    // Its elements as read over `broadcast`, a shape it broadcasts to.
    Operand operand_over(const Shape& broadcast) const;
};

// Raises TypeError for a value that is no number (a bool, a string, a
// complex number, None) or holds one, and ValueError for an integer
// beyond the largest double.
ArrayArgument read_argument(const char* name, py::handle value);

// "x" for a scalar, "x[3]" or "x[1, 2]" for an element of an array.
std::string element_name(const char* name, const Shape& index);

// "x[1, 2] = 2.5": an element and its value as the caller wrote it.
std::string element_quoted(const ArrayArgument& argument, const Shape& index);

}  // namespace fcpy
