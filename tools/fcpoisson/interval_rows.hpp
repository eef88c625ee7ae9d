#pragma once

// The intervals of one count and background at every level asked for, as
// one record of a report: shared by the pairs given and the table's csv.

#include "tools/answer_run.hpp"
#include "tools/fcpoisson/options.hpp"

#include <cstdint>
#include <vector>

namespace fctools {

// n,b then cl,lower,upper, and the run's settings.
ReportLayout interval_layout(const PoissonOptions& options);

// rows is scratch, kept from one count to the next.
void answer_count(AnswerRun& run, const PoissonOptions& options, std::int64_t n, double b, std::vector<double>& rows);

}  // namespace fctools
