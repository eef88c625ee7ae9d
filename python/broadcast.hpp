#pragma once

// numpy's broadcasting for the module's functions: the shape that
// arguments of different shapes take together, and a walk over its
// elements in C order that reads each argument where it is repeated.
// Plain C++ data only, so that the walk runs without the GIL.

#include <array>
#include <cstddef>
#include <cstring>
#include <optional>
#include <vector>

namespace fcpy {

using Index = std::ptrdiff_t;
using Shape = std::vector<Index>;

// Where an array's elements lie over the shape walked: its first element
// and, for each axis, the step in bytes (0 along an axis it repeats on).
struct Operand {
    const char* data;
    std::vector<Index> strides;
};

Index element_count(const Shape& shape);

// The shape that arrays of these shapes broadcast to, or none when two of
// them have an axis of different lengths, neither of them 1.
std::optional<Shape> broadcast_shape(const std::vector<Shape>& shapes);

// An array of shape `own` and byte strides `strides`, read over `shape`,
// a shape it broadcasts to.
Operand operand_over(const char* data, const Shape& own, const std::vector<Index>& strides, const Shape& shape);

// The multi-index of the element at C-order position `flat`.
Shape multi_index(const Shape& shape, Index flat);

// The index, in an array of shape `own`, of the element read at `index`
// of a shape it broadcasts to.
Shape index_within(const Shape& own, const Shape& index);

// Calls f(flat, values) for each element in C order, values[k] being the
// double that operand k holds there, until f returns false. Returns the
// position where f returned false, or -1.
template <std::size_t N, class F>
Index walk_until(const Shape& shape, const std::array<Operand, N>& operands, F f) {
    const Index count = element_count(shape);
    if (count == 0) return -1;
    const std::size_t axes = shape.size();
    const Index row_length = axes ? shape[axes - 1] : 1;
    std::array<Index, N> step{};
    std::array<const char*, N> row{};
    for (std::size_t k = 0; k < N; ++k) {
        step[k] = axes ? operands[k].strides[axes - 1] : 0;
        row[k] = operands[k].data;
    }
    Shape outer(axes ? axes - 1 : 0, 0);  // the position of the row
    std::array<double, N> values;
    for (Index flat = 0; flat < count; flat += row_length) {
        for (Index i = 0; i < row_length; ++i) {
            // An array numpy hands over may be unaligned.
            for (std::size_t k = 0; k < N; ++k) std::memcpy(&values[k], row[k] + i * step[k], sizeof(double));
            if (!f(flat + i, values)) return flat + i;
        }
        for (std::size_t axis = outer.size(); axis-- > 0;) {
            for (std::size_t k = 0; k < N; ++k) row[k] += operands[k].strides[axis];
            if (++outer[axis] < shape[axis]) break;
            for (std::size_t k = 0; k < N; ++k) row[k] -= operands[k].strides[axis] * shape[axis];
            outer[axis] = 0;
        }
    }
    return -1;
}

}  // namespace fcpy
