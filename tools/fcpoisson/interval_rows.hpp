#pragma once

// The intervals of one count and background at every level asked for, as
// one record of a report: shared by the pairs given and the table's csv.

#include "tools/answer_run.hpp"
#include "tools/fcpoisson/options.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace fctools {

// n,b then cl,lower,upper (cl,method,lower,upper with --method), and the
// run's settings.
ReportLayout interval_layout(const PoissonOptions& options);

// rows is scratch, kept from one count to the next. A method that refuses
// the count (Roe-Woodroofe, where its belt breaks what its exact walk
// needs) leaves it unanswered and says why; "" when it was answered.
std::string answer_count(AnswerRun& run, const PoissonOptions& options, std::int64_t n, double b,
                         std::vector<double>& rows);

}  // namespace fctools
