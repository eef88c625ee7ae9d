/*
 * Reads the seven options that describe an uncertain background and efficiency into
 * NuisanceOptions, and reads file lines of two or five values into a count and its estimates. Each
 * accepted option sets given, which later checks and column choices test; --b-sideband and --tau
 * also set their own flags. read_estimates_line starts from the run's spreads at the line's own b.
 * A five-value line then replaces b_sigma, eff and eff_sigma with its own.
 */
#include "tools/fcpoisson/nuisance_options.hpp"

#include "tools/decimal_number.hpp"
#include "tools/decimal_order.hpp"
#include "tools/line_fields.hpp"
#include "tools/option_reading.hpp"
#include "tools/tool_exit.hpp"

#include <cmath>

namespace fctools {

namespace {

// A standard deviation or an efficiency: a finite number; its range is
// the model's to judge, which names the value when it refuses it.
std::string spread_problem(std::string_view name, std::string_view text, double& value) {
    // Only the number's form is judged here. An empty result means the text was accepted and value
    // holds it.
    const DecimalNumber number = read_decimal(text);
    if (number.problem != NumberProblem::none)
        return std::string(name) + " " + quoted(text) + " " + problem_text(number.problem) + decimal_comma_hint(text);
    value = number.value + 0.0;  // -0 is 0
    return "";
}

double read_spread(int argc, char** argv, int& i, const char* option, const char* name) {
    double value = 0;
    // Any problem ends the run, prefixed by the option as typed.
    if (const std::string problem = spread_problem(name, option_value(argc, argv, i, option), value); !problem.empty())
        fail_usage(std::string(option) + ": " + problem);
    return value;
}

}  // namespace

bool read_nuisance_option(NuisanceOptions& options, int argc, char** argv, int& i) {
    const std::string_view arg = argv[i];
    fc::Nuisance& spread = options.spread;
    if (is_option(arg, "--b-sigma")) {
        spread.b_sigma = read_spread(argc, argv, i, "--b-sigma", "b_sigma");
    } else if (is_option(arg, "--eff")) {
        spread.eff = read_spread(argc, argv, i, "--eff", "eff");
    } else if (is_option(arg, "--eff-sigma")) {
        spread.eff_sigma = read_spread(argc, argv, i, "--eff-sigma", "eff_sigma");
    } else if (is_option(arg, "--b-sideband")) {
        const std::string_view text = option_value(argc, argv, i, "--b-sideband");
        const DecimalNumber number = read_decimal(text);
        if (number.problem != NumberProblem::none)
            fail_usage("--b-sideband: " + quoted(text) + " " + problem_text(number.problem) + decimal_comma_hint(text));
        // The test is negated so that a NaN, which fails every comparison, is refused too, as are
        // "-1" and anything above the largest sideband.
        if (!(number.value >= 0 && number.value <= static_cast<double>(fc::nuisance_largest_sideband) &&
              is_whole_as_written(text)))
            fail_usage("--b-sideband: " + quoted(text) + " is not a whole number from 0 to " +
                       std::to_string(fc::nuisance_largest_sideband));
        // The checks above keep the value whole and within range, so the cast keeps it exactly.
        spread.sideband = static_cast<std::int64_t>(number.value);
        options.sideband_given = true;
    } else if (is_option(arg, "--tau")) {
        const std::string_view text = option_value(argc, argv, i, "--tau");
        if (const std::string problem = spread_problem("tau", text, spread.tau); !problem.empty())
            fail_usage("--tau: " + problem);
        // tau later divides the sideband count in the options' mean check, so 0 and negatives are
        // refused; the negated test refuses NaN too.
        if (!(spread.tau > 0)) fail_usage("--tau: tau " + quoted(text) + " is not a number above 0");
        options.tau_given = true;
    } else if (is_option(arg, "--nuisance")) {
        const std::string_view pdf = option_value(argc, argv, i, "--nuisance");
        if (pdf != "gauss" && pdf != "lognormal") fail_usage("--nuisance: " + quoted(pdf) + " is neither gauss nor lognormal");
        spread.pdf = pdf == "gauss" ? fc::NuisancePdf::gauss : fc::NuisancePdf::lognormal;
    } else if (is_option(arg, "--ordering")) {
        const std::string_view ordering = option_value(argc, argv, i, "--ordering");
        if (ordering != "integrated" && ordering != "hill")
            fail_usage("--ordering: " + quoted(ordering) + " is neither integrated nor hill");
        spread.ordering = ordering == "hill" ? fc::NuisanceOrdering::hill : fc::NuisanceOrdering::integrated;
    } else {
        // Not a nuisance option: the caller tries its own, and given is left as it was.
        return false;
    }
    // Reached only through one of the seven, so --tau or --b-sideband alone also marks the run as
    // having estimates.
    options.given = true;
    return true;
}

fc::Nuisance estimates_at(const NuisanceOptions& options, double b) {
    fc::Nuisance estimates = options.spread;
    estimates.b = b;
    return estimates;
}

EstimatesReading read_estimates_line(std::string_view line, const NuisanceOptions& options) {
    // Two or five fields are accepted. The field names in a refusal mention the five-value form
    // only when the run has estimate columns.
    const LineValues values =
        split_line(line, {2, 5}, options.given ? "n and b (or n, b, b_sigma, eff and eff_sigma)" : "n and b", "3 3.2");
    EstimatesReading reading;
    if (values.kind != LineValues::values) {
        reading.count.kind = values.kind == LineValues::skipped ? CountReading::skipped : CountReading::refused;
        reading.count.problem = values.problem;
        return reading;
    }
    reading.own_estimates = values.texts.size() == 5;
    reading.count = read_count(values.texts[0], values.texts[1]);
    // Built before the count's kind is checked, so even a two-value line gets the run's spreads at
    // its own b.
    reading.estimates = estimates_at(options, reading.count.b);
    // A refused count, or a two-value line, needs nothing more.
    if (reading.count.kind != CountReading::count || !reading.own_estimates) return reading;
    if (!options.given) {
        // Five values with no nuisance option are refused, since the run's columns were chosen
        // without the three estimates.
        reading.count.kind = CountReading::refused;
        reading.count.problem =
            "b_sigma, eff and eff_sigma on a line need the run's columns for them, which the first line, of n "
            "and b alone, left out: give --nuisance gauss (or another of --b-sigma, --eff, --eff-sigma, "
            "--nuisance and --ordering)";
        return reading;
    }
    const char* names[] = {"b_sigma", "eff", "eff_sigma"};
    double* targets[] = {&reading.estimates.b_sigma, &reading.estimates.eff, &reading.estimates.eff_sigma};
    // Fields 2 to 4 overwrite b_sigma, eff and eff_sigma, in that order. The first bad one refuses
    // the whole line, and own_estimates stays true.
    for (int k = 0; k < 3; ++k)
        if (std::string problem = spread_problem(names[k], values.texts[2 + k], *targets[k]); !problem.empty()) {
            reading.count.kind = CountReading::refused;
            reading.count.problem = std::move(problem);
            return reading;
        }
    return reading;
}

}  // namespace fctools
