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
    const char* name = "";
    py::array given;             // a private copy of the caller's value, as an array
    py::array values;            // the same as float64
    // Axes of length 1 it takes after its own, so that it varies along
    // another axis of the result than the arguments after it: a table's
    // rows against its columns.
    Index axes_after = 0;

    // Its own shape, then axes_after 1s.
    Shape shape() const;
    // Its elements as read over `broadcast`, a shape it broadcasts to.
    Operand operand_over(const Shape& broadcast) const;
};

// Reads a copy of the value, never the caller's memory: the loop runs
// without the GIL, and another thread may write to the caller's array
// meanwhile.
//
// Raises TypeError for a value that is no number (a bool, a string, bytes,
// a complex number, None) or holds one, also inside a list, and for a
// masked array; ValueError for an integer beyond the largest double and a
// long double that no double equals.
ArrayArgument read_argument(const char* name, py::handle value);

// MemoryError when an array of this shape and element size would not fit
// in the address space.
void require_memory_for(const Shape& shape, std::size_t element_size);

// "x" for a scalar, "x[3]" or "x[1, 2]" for an element of an array.
std::string element_name(const char* name, const Shape& index);

// "x[1, 2] = 2.5": an element, at an index of its shape(), and its value
// as the caller wrote it.
std::string element_quoted(const ArrayArgument& argument, const Shape& index);

}  // namespace fcpy
