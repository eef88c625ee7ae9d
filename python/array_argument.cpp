#include "python/array_argument.hpp"

#include <Python.h>

namespace fcpy {

namespace {

py::tuple as_tuple(const Shape& index) {
    py::tuple t(index.size());
    for (std::size_t a = 0; a < index.size(); ++a) t[a] = py::int_(index[a]);
    return t;
}

Shape shape_of(const py::array& array) { return Shape(array.shape(), array.shape() + array.ndim()); }

[[noreturn]] void refuse_type(const char* name, const std::string& what) {
    throw py::type_error(std::string(name) + " must be a number or an array of numbers (integers or reals), not " + what);
}

// "a bool", "a str", "an array of bool", "an array of <U1".
std::string kind_of(py::handle value, const py::array& given) {
    if (given.ndim() == 0) {
        const std::string type = py::str(py::type::handle_of(value).attr("__name__"));
        return (type.find_first_of("aeiou") == 0 ? "an " : "a ") + type;
    }
    return "an array of " + std::string(py::str(given.dtype()));
}

// str() of a value, which for an integer of more digits than Python
// prints raises.
std::string text_of(py::handle value) {
    try {
        return py::str(value);
    } catch (const py::error_already_set&) {
        return "an integer too long to print";
    }
}

bool is_real_number(const py::module_& numpy, py::handle item) {
    if (PyBool_Check(item.ptr()) || py::isinstance(item, numpy.attr("bool_"))) return false;
    return PyLong_Check(item.ptr()) || PyFloat_Check(item.ptr()) || py::isinstance(item, numpy.attr("integer")) ||
           py::isinstance(item, numpy.attr("floating"));
}

// numpy keeps Python integers beyond 64 bits, and lists that mix them
// with other things, as objects: each must be an integer or a real.
py::array reals_from_objects(const py::module_& numpy, const char* name, const py::array& objects) {
    py::array_t<double> values(shape_of(objects));
    double* out = values.mutable_data();
    const py::list items = objects.attr("ravel")().attr("tolist")();
    Index flat = 0;
    const auto here = [&] { return element_name(name, multi_index(shape_of(objects), flat)); };
    for (const py::handle item : items) {
        if (!is_real_number(numpy, item)) throw py::type_error(here() + " = " + text_of(py::repr(item)) + " is not a number");
        const double value = PyFloat_AsDouble(item.ptr());
        if (value == -1.0 && PyErr_Occurred()) {
            PyErr_Clear();
            throw py::value_error(here() + " = " + text_of(item) + " lies beyond the largest double");
        }
        out[flat++] = value;
    }
    return values;
}

}  // namespace

Shape ArrayArgument::shape() const { return shape_of(values); }

Operand ArrayArgument::operand_over(const Shape& broadcast) const {
    return fcpy::operand_over(static_cast<const char*>(values.data()), shape(),
                              std::vector<Index>(values.strides(), values.strides() + values.ndim()), broadcast);
}

ArrayArgument read_argument(const char* name, py::handle value) {
    const py::module_ numpy = py::module_::import("numpy");
    const py::array given = numpy.attr("asarray")(value);
    switch (given.dtype().kind()) {
        case 'i':
        case 'u':
        case 'f':
            return {name, given, numpy.attr("asarray")(given, "float64")};
        case 'O':
            return {name, given, reals_from_objects(numpy, name, given)};
        default:
            refuse_type(name, kind_of(value, given));
    }
}

std::string element_name(const char* name, const Shape& index) {
    std::string text = name;
    if (index.empty()) return text;
    for (std::size_t a = 0; a < index.size(); ++a) text += (a == 0 ? "[" : ", ") + std::to_string(index[a]);
    return text + "]";
}

std::string element_quoted(const ArrayArgument& argument, const Shape& index) {
    return element_name(argument.name, index) + " = " + text_of(argument.given[as_tuple(index)]);
}

}  // namespace fcpy
