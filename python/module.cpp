// The Python module norvex: exact Feldman-Cousins intervals on numpy
// arrays, computed by the same code as the command-line tools.

#include "python/functions.hpp"

PYBIND11_MODULE(norvex, module) {
    // Each docstring starts with the signature as a user calls it; pybind11's
    // own would show the arguments as untyped handles.
    pybind11::options options;
    options.disable_function_signatures();
    module.doc() =
        "Exact Feldman-Cousins confidence intervals on numpy arrays.\n"
        "\n"
        "The same computations as the command-line tools fcgauss and fcpoisson,\n"
        "bit for bit, applied element by element in C++:\n"
        "\n"
        "  gauss_interval(x, sigma, cl=0.9)        -> (lower, upper)\n"
        "  gauss_acceptance(mu, cl=0.9)            -> (x1, x2)\n"
        "  poisson_interval(n, b, cl=0.9, fix=True) -> (lower, upper)\n"
        "  poisson_sensitivity(b, cl=0.9, fix=True) -> average upper limit\n"
        "  poisson_acceptance(mu, b, cl=0.9)       -> (n1, n2)\n"
        "\n"
        "Every argument but fix is a number, a list or an array of any shape, and\n"
        "they broadcast together as numpy's do. Numbers give floats; arrays give\n"
        "float64 arrays of the broadcast shape. A value outside an argument's domain\n"
        "raises ValueError naming the argument, the element and its value.";
    module.attr("__version__") = NORVEX_VERSION;
    fcpy::add_gauss_functions(module);
    fcpy::add_poisson_functions(module);
}
