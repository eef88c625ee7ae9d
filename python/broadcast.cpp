/*
 * Computes numpy-style broadcasting over shapes. It finds the shape several arguments take
 * together and the byte strides that read one argument over it, stepping 0 where it repeats. It
 * also converts between a C-order position and a multi-index, so the element where a walk stopped
 * can be quoted.
 */
#include "python/broadcast.hpp"

#include <algorithm>

namespace fcpy {

// An empty shape (a scalar) counts 1 element, and any axis of length 0 gives 0, which walk_until
// treats as nothing to walk.
Index element_count(const Shape& shape) {
    Index count = 1;
    for (const Index length : shape) count *= length;
    return count;
}

// Shapes are aligned at their last axis; a missing axis counts as 1.
std::optional<Shape> broadcast_shape(const std::vector<Shape>& shapes) {
    std::size_t axes = 0;
    for (const Shape& s : shapes) axes = std::max(axes, s.size());
    Shape result(axes, 1);
    for (const Shape& s : shapes) {
        const std::size_t offset = axes - s.size();
        for (std::size_t a = 0; a < s.size(); ++a) {
            Index& length = result[offset + a];
            // An equal length or a 1 in this shape leaves the result as it is: (3,1) with (4,)
            // starts from (1,1), sets 3 from the first shape, then 4 from the second, giving
            // (3,4).
            if (s[a] == length || s[a] == 1) continue;
            // The result already holds a length other than 1 that differs from this one, such as 3
            // against 4, so the shapes do not broadcast.
            if (length != 1) return std::nullopt;
            length = s[a];
        }
    }
    return result;
}

Operand operand_over(const char* data, const Shape& own, const std::vector<Index>& strides, const Shape& shape) {
    // Strides start at 0, so the leading axes the array lacks, and its axes of length 1, read the
    // same element again.
    Operand operand{data, std::vector<Index>(shape.size(), 0)};
    const std::size_t offset = shape.size() - own.size();
    for (std::size_t a = 0; a < own.size(); ++a)
        if (own[a] != 1) operand.strides[offset + a] = strides[a];
    return operand;
}

Shape multi_index(const Shape& shape, Index flat) {
    Shape index(shape.size(), 0);
    // Peels off the last axis first, since C order varies it fastest: flat 5 in shape (2,3) gives
    // 5%3 = 2, then 1%2 = 1, so (1,2).
    for (std::size_t a = shape.size(); a-- > 0;) {
        index[a] = flat % shape[a];
        flat /= shape[a];
    }
    return index;
}

Shape index_within(const Shape& own, const Shape& index) {
    const std::size_t offset = index.size() - own.size();
    Shape result(own.size(), 0);
    // An axis of length 1 in own was repeated, so its index is 0; the broadcast shape's extra
    // leading axes are dropped.
    for (std::size_t a = 0; a < own.size(); ++a) result[a] = own[a] == 1 ? 0 : index[offset + a];
    return result;
}

}  // namespace fcpy
