#pragma once

// --method LIST: which limits a run gives side by side (fc, rw, cls,
// bayes), and the method column that names each row's.

#include "model/limits/limit_method.hpp"
#include "tools/fcpoisson/options.hpp"
#include "tools/interval_report.hpp"

#include <initializer_list>

#include <string_view>
#include <vector>

namespace fctools {

// The methods of a comma-separated list, each once, in the order given; a
// usage error for any other name.
std::vector<fc::Method> read_methods(std::string_view list);

// The method's name as --method takes it: "fc".
const char* method_name(fc::Method method);

// "method", its value written as the method's name ("fc").
Column method_column();

// The row value that method_column writes as the method's name.
double method_code(fc::Method method);

// With methods side by side, "fix": whether each row's own upper end is
// fixed, since only Feldman-Cousins's can be. After a row's other columns,
// where fcpoisson writes the fix of a run of one method.
Column method_fix_column();

// Whether rows carry method_column: methods listed, or --expected, which
// always names them.
bool method_in_rows(const PoissonOptions& options);

// Whether rows carry method_fix_column: methods in rows, fc among them;
// or uncertain estimates, with which the fix comes and goes.
bool fix_in_rows(const PoissonOptions& options);

// Whether a row's upper end is fixed: Feldman-Cousins's, asked for, with
// nothing uncertain.
bool row_fixed(const PoissonOptions& options, fc::Method method, const fc::Nuisance& estimates);

// A row's method column, and its fix column where it has one, around its
// other values.
void add_method_row(std::vector<double>& rows, const PoissonOptions& options, fc::Method method, double cl,
                    std::initializer_list<double> values, bool fixed);

}  // namespace fctools
