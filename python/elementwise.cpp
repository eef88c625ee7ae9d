/*
 * Supports apply_elementwise with three things: the broadcast check and its ValueError text, the
 * result allocation after a memory check, and the quoting of each argument's element at the
 * position where the walk stopped.
 */
#include "python/elementwise.hpp"

namespace fcpy {

namespace {

std::string shape_text(const Shape& shape) {
    std::string text = "(";
    for (std::size_t a = 0; a < shape.size(); ++a) text += (a ? ", " : "") + std::to_string(shape[a]);
    // A one-axis shape gets a trailing comma as Python writes it, (3,) rather than (3).
    return text + (shape.size() == 1 ? ",)" : ")");
}

}  // namespace

py::array_t<double> result_array(const Shape& shape) {
    require_memory_for(shape, sizeof(double));
    return py::array_t<double>(shape);
}

Shape shape_together(const ArrayArgument* const* arguments, std::size_t count) {
    std::vector<Shape> shapes;
    for (std::size_t k = 0; k < count; ++k) shapes.push_back(arguments[k]->shape());
    if (const auto shape = broadcast_shape(shapes)) return *shape;
    std::string text;
    for (std::size_t k = 0; k < count; ++k)
        text += std::string(k ? ", " : "") + arguments[k]->name + " of shape " + shape_text(shapes[k]);
    // Reached only when broadcasting fails, after listing each argument with its own shape,
    // axes_after included.
    throw py::value_error(text + ": shapes that do not broadcast together");
}

std::string elements_quoted(const ArrayArgument* const* arguments, std::size_t count, const Shape& shape, Index flat) {
    const Shape index = multi_index(shape, flat);
    std::string text;
    for (std::size_t k = 0; k < count; ++k)
        text += (k ? ", " : "") + element_quoted(*arguments[k], index_within(arguments[k]->shape(), index));
    return text;
}

}  // namespace fcpy
