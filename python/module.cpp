// The compiled half of the package norvex: exact Feldman-Cousins
// intervals on numpy arrays, computed by the same code as the
// command-line tools. The package's Python functions give the signatures,
// the documentation and the checks of switches and options, and call these.

#include "python/functions.hpp"

PYBIND11_MODULE(_core, module) {
    module.doc() = "The C++ loops behind norvex's functions; call those, not these.";
    module.attr("version") = NORVEX_VERSION;
    fcpy::add_gauss_functions(module);
    fcpy::add_poisson_functions(module);
    fcpy::add_limit_functions(module);
    fcpy::add_combined_functions(module);
    fcpy::add_scan_functions(module);
}
