#pragma once

// What fcpoisson answers, one mode a file; each returns the exit status.

#include "tools/fcpoisson/options.hpp"

namespace fctools {

// N B pairs, from the arguments or from -f's lines.
int answer_intervals(const PoissonOptions& options, char** argv);
// The paper's layout of --n by --b, or every pair in full in csv and json.
int answer_table(const PoissonOptions& options);
// Each B argument's rows.
int answer_sensitivity(const PoissonOptions& options, char** argv);
int answer_coverage(const PoissonOptions& options, char** argv);
int answer_acceptance(const PoissonOptions& options, char** argv);

}  // namespace fctools
