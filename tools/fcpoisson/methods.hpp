#pragma once

// --method LIST: which limits a run gives side by side (fc, rw, cls,
// bayes), and the method column that names each row's.

#include "model/limit_method.hpp"
#include "tools/interval_report.hpp"

#include <string_view>
#include <vector>

namespace fctools {

// The methods of a comma-separated list, each once, in the order given; a
// usage error for any other name.
std::vector<fc::Method> read_methods(std::string_view list);

// "method", its value written as the method's name ("fc").
Column method_column();

// The row value that method_column writes as the method's name.
double method_code(fc::Method method);

}  // namespace fctools
