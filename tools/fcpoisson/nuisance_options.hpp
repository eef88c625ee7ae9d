#pragma once

// An uncertain background and efficiency: --b-sigma, --eff, --eff-sigma,
// --nuisance and --ordering, and a file line's own n b b_sigma eff
// eff_sigma. Given any of them, every record names its estimates in three
// more columns after b, and its upper ends are raw where anything is
// uncertain.

#include "model/nuisance/nuisance.hpp"
#include "tools/count_reading.hpp"

#include <string>
#include <string_view>

namespace fctools {

struct NuisanceOptions {
    fc::Nuisance spread;  // its b is each record's own
    bool given = false;
    bool sideband_given = false;  // --b-sideband: spread.sideband
    bool tau_given = false;       // --tau: spread.tau
};

// Whether the background is measured in a sideband (--tau given): then
// records hold no b but the sideband's count and tau, save the coverage's,
// whose b is the truth the sideband count is drawn about.
inline bool sideband(const NuisanceOptions& options) { return options.tau_given; }

// false for an option that is none of the seven.
bool read_nuisance_option(NuisanceOptions& options, int argc, char** argv, int& i);

// The estimates of a record whose background is b.
fc::Nuisance estimates_at(const NuisanceOptions& options, double b);

// A file line: n b, or n b b_sigma eff eff_sigma, which stand for this
// line alone and need the run's estimate columns: some nuisance option
// given, or a first line of five values (see own_estimates).
struct EstimatesReading {
    CountReading count;
    fc::Nuisance estimates;
    bool own_estimates = false;  // the line holds five values, read or refused
};
EstimatesReading read_estimates_line(std::string_view line, const NuisanceOptions& options);

}  // namespace fctools
