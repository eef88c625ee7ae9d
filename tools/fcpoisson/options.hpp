#pragma once

// What a run of fcpoisson is asked for: its mode, and the options of
// that mode, read from the command line and checked as a whole.

#include "model/limits/limit_method.hpp"
#include "model/poisson/poisson.hpp"
#include "tools/common_options.hpp"
#include "tools/fcpoisson/nuisance_options.hpp"

#include <optional>
#include <vector>

namespace fctools {

enum class Mode { intervals, sensitivity, table, coverage, acceptance, expected };

struct PoissonOptions : CommonOptions {  // values: where the N B (or B) arguments are in argv
    Mode mode = Mode::intervals;
    const char* mode_name = "";
    fc::UpperEnd upper = fc::UpperEnd::fixed;
    bool upper_given = false;               // --raw
    std::optional<std::vector<double>> n;   // --table's rows
    std::optional<std::vector<double>> b;   // --table's columns
    std::optional<std::vector<double>> mu;  // --coverage's or --acceptance's
    std::optional<double> mu_largest;
    bool wide = false;  // --layout wide
    bool layout_given = false;
    std::vector<fc::Method> methods{fc::Method::fc};  // --method
    bool methods_given = false;                      // then each row names its method
    NuisanceOptions nuisance;                        // --b-sigma, --eff, --eff-sigma, --nuisance, --ordering
};

// Whether Feldman-Cousins is among the methods, the only one with a fix.
inline bool has_fc(const PoissonOptions& options) {
    for (const fc::Method method : options.methods)
        if (method == fc::Method::fc) return true;
    return false;
}

// Every argument; a usage error ends the run.
PoissonOptions read_poisson_options(int argc, char** argv);

// The rows of one background are held until it is written: a grid of mu
// as fine as 0.001 from 0 to 100, and no more.
inline constexpr std::size_t most_mu_values = 100'001;

}  // namespace fctools
