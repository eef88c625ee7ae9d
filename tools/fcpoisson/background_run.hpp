#pragma once

// The modes that answer each B argument with rows at every level (the
// sensitivity, the coverage, the acceptance sets): the B read, a number
// or a list as --b takes it (0:10:0.5), each background's rows added, or
// a problem that refuses it.

#include "tools/answer_run.hpp"
#include "tools/fcpoisson/options.hpp"

#include <string>
#include <vector>

namespace fctools {

// The rows of one background at every level; a problem when it has none.
using BackgroundRows = std::string (*)(const PoissonOptions& options, double b, std::vector<double>& rows);

// row: the columns of each row after b.
int answer_backgrounds(const PoissonOptions& options, char** argv, std::vector<Column> row, BackgroundRows add_rows);

}  // namespace fctools
