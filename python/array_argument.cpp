#include "python/array_argument.hpp"

#include <Python.h>

#include <cmath>

namespace fcpy {

namespace {

using namespace pybind11::literals;

py::tuple as_tuple(const Shape& index) {
    py::tuple t(index.size());
    for (std::size_t a = 0; a < index.size(); ++a) t[a] = py::int_(index[a]);
    return t;
}

Shape shape_of(const py::array& array) { return Shape(array.shape(), array.shape() + array.ndim()); }

std::string type_name(py::handle value) { return py::str(py::type::handle_of(value).attr("__name__")); }

std::string with_article(const std::string& noun) {
    return (noun.find_first_of("aeiouAEIOU") == 0 ? "an " : "a ") + noun;
}

[[noreturn]] void refuse_type(const char* name, const std::string& what) {
    throw py::type_error(std::string(name) + " must be a number or an array of numbers (integers or reals), not " + what);
}

// "a bool", "a str", "an array of bool", "an array of <U1".
std::string kind_of(py::handle value, const py::array& given) {
    if (given.ndim() == 0) return with_article(type_name(value));
    return "an array of " + std::string(py::str(given.dtype()));
}

// str() or repr() of a value for a message. Either may raise: an integer
// of more digits than Python prints, or an object of the caller's whose
// method fails; the message then names its type.
std::string text_of(py::handle value, bool as_repr = false) {
    try {
        return as_repr ? std::string(py::repr(value)) : std::string(py::str(value));
    } catch (const py::error_already_set&) {
        if (PyLong_Check(value.ptr())) return "an integer too long to print";
        return "<" + with_article(type_name(value)) + " that cannot be printed>";
    }
}

bool is_real_number(const py::module_& numpy, py::handle item) {
    if (PyBool_Check(item.ptr()) || py::isinstance(item, numpy.attr("bool_"))) return false;
    return PyLong_Check(item.ptr()) || PyFloat_Check(item.ptr()) || py::isinstance(item, numpy.attr("integer")) ||
           py::isinstance(item, numpy.attr("floating"));
}

[[noreturn]] void refuse_long_double(const std::string& where) {
    throw py::value_error(where + " has more digits than a double holds; the module computes in doubles "
                                  "(numpy.float64 rounds it)");
}

// A numpy long double equal to no double: rounding would change a count
// (3 + 2**-60 read as 3) or a level without a word.
bool is_inexact_long_double(const py::module_& numpy, py::handle item, double value) {
    if (!py::isinstance(item, numpy.attr("floating")) || std::isnan(value)) return false;
    const int equal = PyObject_RichCompareBool(item.ptr(), py::float_(value).ptr(), Py_EQ);
    if (equal < 0) throw py::error_already_set();
    return equal == 0;
}

// numpy keeps Python integers beyond 64 bits, and lists that mix them
// with other things, as objects: each must be an integer or a real.
py::array reals_from_objects(const py::module_& numpy, const char* name, const py::array& objects) {
    py::array_t<double> values(shape_of(objects));
    double* out = values.mutable_data();
    const py::list items = objects.attr("ravel")().attr("tolist")();
    Index flat = 0;
    const auto here = [&] { return element_name(name, multi_index(shape_of(objects), flat)); };
    for (py::handle element : items) {
        // A list of 0-d arrays (np.array(3) among numbers) holds them as
        // they are; each stands for its one element.
        py::object item = py::reinterpret_borrow<py::object>(element);
        if (py::isinstance<py::array>(item) && py::reinterpret_borrow<py::array>(item).ndim() == 0) item = item[py::tuple()];
        if (!is_real_number(numpy, item)) throw py::type_error(here() + " = " + text_of(item, true) + " is not a number");
        const double value = PyFloat_AsDouble(item.ptr());
        if (value == -1.0 && PyErr_Occurred()) {
            PyErr_Clear();
            throw py::value_error(here() + " = " + text_of(item) + " lies beyond the largest double");
        }
        if (is_inexact_long_double(numpy, item, value)) refuse_long_double(here() + " = " + text_of(item));
        out[flat++] = value;
    }
    return values;
}

// Bytes are text to numpy, a bytearray or a memoryview of bytes a row of
// small integers: b"3" would be refused and bytearray(b"\x03") read as 3.
void refuse_bytes(const char* name, py::handle value) {
    bool bytes = PyBytes_Check(value.ptr()) || PyByteArray_Check(value.ptr());
    if (PyMemoryView_Check(value.ptr())) {
        const std::string format = py::str(value.attr("format"));
        bytes = format == "B" || format == "b" || format == "c";
    }
    if (bytes) refuse_type(name, with_article(type_name(value)));
}

// A masked array's masked elements hold whatever was there before: read
// as numbers they would be computed without a word.
void refuse_masked(const py::module_& numpy, const char* name, py::handle value) {
    if (py::isinstance(value, numpy.attr("ma").attr("MaskedArray")))
        throw py::type_error(std::string(name) + " is a masked array, whose masked elements would be computed; pass " +
                             name + ".compressed() or " + name + ".filled(value) instead");
}

// An array's own copy. A broadcast view (np.broadcast_to) repeats a few
// bytes over an axis of stride 0, maybe more elements than memory holds:
// only the elements it holds are copied (the axis kept at length 1), and
// `repeated` is set to its shape, to broadcast the copy to.
py::array private_copy(const py::module_& numpy, py::handle value, py::object& repeated) {
    if (!py::isinstance<py::array>(value)) return numpy.attr("array")(value);
    const py::array array = py::reinterpret_borrow<py::array>(value);
    py::tuple held(array.ndim());
    bool zero_strides = false;
    for (py::ssize_t a = 0; a < array.ndim(); ++a) {
        const bool zero_stride = array.strides(a) == 0 && array.shape(a) > 1;
        held[a] = zero_stride ? py::slice(0, 1, 1) : py::slice(py::none(), py::none(), py::none());
        zero_strides = zero_strides || zero_stride;
    }
    if (!zero_strides) return numpy.attr("array")(array);
    repeated = array.attr("shape");
    return numpy.attr("array")(array[held]);
}

bool holds_reals(const py::array& array) {
    const char kind = array.dtype().kind();
    return kind == 'i' || kind == 'u' || kind == 'f';
}

// A list such as [2, True] is an array of integers to numpy, its bool
// read as 1: a list is read again element by element, where a bool shows.
py::array as_array(const py::module_& numpy, py::handle value, py::object& repeated) {
    py::array given = private_copy(numpy, value, repeated);
    if (!py::isinstance<py::array>(value) && given.ndim() > 0 && holds_reals(given))
        given = numpy.attr("array")(value, "dtype"_a = "object");
    return given;
}

// The first element of an array of long doubles that no double equals.
void require_doubles(const py::module_& numpy, const char* name, const py::array& given, const py::array& values) {
    const py::array exact = numpy.attr("logical_or")(numpy.attr("equal")(values.attr("astype")(given.dtype()), given),
                                                     numpy.attr("isnan")(given));
    if (py::bool_(exact.attr("all")())) return;
    const Index flat = py::int_(numpy.attr("argmin")(exact.attr("ravel")()));
    const Shape index = multi_index(shape_of(given), flat);
    refuse_long_double(element_name(name, index) + " = " + text_of(given[as_tuple(index)]));
}

// numpy's floating-point error state, quiet for the life of the object: a
// long double beyond the largest double casts to inf with a warning, where
// require_doubles says what is wrong instead.
class QuietCasts {
public:
    explicit QuietCasts(const py::module_& numpy) : state_(numpy.attr("errstate")("over"_a = "ignore")) {
        state_.attr("__enter__")();
    }
    ~QuietCasts() {
        try {
            state_.attr("__exit__")(py::none(), py::none(), py::none());
        } catch (const py::error_already_set&) {
        }
    }
    QuietCasts(const QuietCasts&) = delete;
    QuietCasts& operator=(const QuietCasts&) = delete;

private:
    py::object state_;
};

py::array reals_of(const py::module_& numpy, const char* name, py::handle value, const py::array& given) {
    const QuietCasts quiet(numpy);
    switch (given.dtype().kind()) {
        case 'i':
        case 'u':
        case 'f': {
            const py::array values = numpy.attr("asarray")(given, "float64");
            if (given.dtype().kind() == 'f' && given.itemsize() > 8) require_doubles(numpy, name, given, values);
            return values;
        }
        case 'O':
            return reals_from_objects(numpy, name, given);
        default:
            refuse_type(name, kind_of(value, given));
    }
}

}  // namespace

void require_memory_for(const Shape& shape, std::size_t element_size) {
    Index bytes = static_cast<Index>(element_size);
    bool overflow = false;
    for (const Index length : shape) overflow = overflow || __builtin_mul_overflow(bytes, length, &bytes);
    if (!overflow) return;
    PyErr_SetString(PyExc_MemoryError, "the arrays of this call would hold more bytes than memory can address");
    throw py::error_already_set();
}

Shape ArrayArgument::shape() const {
    Shape shape = shape_of(values);
    shape.resize(shape.size() + static_cast<std::size_t>(axes_after), 1);
    return shape;
}

Operand ArrayArgument::operand_over(const Shape& broadcast) const {
    std::vector<Index> strides(values.strides(), values.strides() + values.ndim());
    strides.resize(strides.size() + static_cast<std::size_t>(axes_after), 0);
    return fcpy::operand_over(static_cast<const char*>(values.data()), shape(), strides, broadcast);
}

ArrayArgument read_argument(const char* name, py::handle value) {
    const py::module_ numpy = py::module_::import("numpy");
    refuse_bytes(name, value);
    refuse_masked(numpy, name, value);
    py::object repeated = py::none();
    const py::array given = as_array(numpy, value, repeated);
    const py::array values = reals_of(numpy, name, value, given);
    if (repeated.is_none()) return {name, given, values};
    return {name, numpy.attr("broadcast_to")(given, repeated), numpy.attr("broadcast_to")(values, repeated)};
}

std::string element_name(const char* name, const Shape& index) {
    std::string text = name;
    if (index.empty()) return text;
    for (std::size_t a = 0; a < index.size(); ++a) text += (a == 0 ? "[" : ", ") + std::to_string(index[a]);
    return text + "]";
}

std::string element_quoted(const ArrayArgument& argument, const Shape& index) {
    const Shape own(index.begin(), index.end() - argument.axes_after);
    return element_name(argument.name, own) + " = " + text_of(argument.given[as_tuple(own)]);
}

}  // namespace fcpy
