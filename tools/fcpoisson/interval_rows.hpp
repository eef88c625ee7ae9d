#pragma once

// The intervals of one count and background at every level asked for, as
// one record of a report: shared by the pairs given and the table's csv.

#include "tools/answer_run.hpp"
#include "tools/fcpoisson/options.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace fctools {

// The given columns: those named, then b_sigma, eff and eff_sigma where
// the run has estimates; and a record's values for the latter. With a
// sideband, b_sideband and tau take b's and b_sigma's places (the
// coverage keeps b, its truth): add_given then replaces the b that a
// record's values end with.
std::vector<Column> given_columns(const PoissonOptions& options, std::vector<Column> given);
void add_given(std::vector<double>& given, const PoissonOptions& options, const fc::Nuisance& estimates);

// n,b then cl,lower,upper (cl,method,lower,upper with --method), and the
// run's settings.
ReportLayout interval_layout(const PoissonOptions& options);

// The interval of n by a method, or by Feldman-Cousins with the estimates
// where the run has them.
fc::Interval count_interval(const PoissonOptions& options, fc::Method method, std::int64_t n,
                            const fc::Nuisance& estimates, const fc::Level& level);

// rows is scratch, kept from one count to the next. A method that refuses
// the count (Roe-Woodroofe, where its belt breaks what its exact walk
// needs) leaves it unanswered and says why; "" when it was answered.
std::string answer_count(AnswerRun& run, const PoissonOptions& options, std::int64_t n, const fc::Nuisance& estimates,
                         std::vector<double>& rows);

}  // namespace fctools
