#pragma once

// The module's functions, a file for each model.

#include <pybind11/pybind11.h>

namespace fcpy {

void add_gauss_functions(pybind11::module_& module);
void add_poisson_functions(pybind11::module_& module);
void add_poisson_coverage(pybind11::module_& module);
void add_limit_functions(pybind11::module_& module);
void add_combined_functions(pybind11::module_& module);
void add_scan_functions(pybind11::module_& module);

}  // namespace fcpy
