/*
 * Reads fcpoisson's command line into PoissonOptions and refuses any combination a mode does not
 * take. read_arguments parses the shared options and hands every other argument to
 * read_own_option, which fills the mode, methods, lists and nuisance options. check_combination
 * then tests the whole set, and each broken rule ends the run with a usage error. The rules run in
 * a fixed order, so the first one broken is the one reported.
 */
#include "tools/fcpoisson/options.hpp"

#include "tools/count_reading.hpp"
#include "tools/decimal_number.hpp"
#include "tools/decimal_order.hpp"
#include "tools/fcpoisson/help.hpp"
#include "tools/fcpoisson/methods.hpp"
#include "tools/number_ranges.hpp"
#include "tools/option_reading.hpp"
#include "tools/tool_exit.hpp"
#include "model/nuisance/nuisance.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

namespace fctools {

namespace {

// The list of an option, each value checked by a rule that says what is
// wrong with it ("" when nothing).
template <typename Check>
std::vector<double> read_list(const char* text, std::string_view name, Check check) {
    // The range list is parsed first. Each value is then formatted as the user will see it and
    // checked, and the first failure ends the run.
    RangeList list = read_ranges(text, name);
    if (!list.problem.empty()) fail_usage(list.problem);
    for (const double value : list.values) {
        std::string shown;
        append_number(shown, value);
        if (const std::string problem = check(value); !problem.empty())
            fail_usage(std::string(name) + ": " + shown + " " + problem);
    }
    return list.values;
}

std::string count_problem(double n) {
    // NaN fails every comparison and so gets the message too; 3 passes, while 2.5 and -1 do not.
    if (n >= 0 && n <= fc::poisson_largest_count && n == std::floor(n)) return "";
    return "is not a whole number from 0 to " + std::to_string(fc::poisson_largest_count);
}

std::string mean_problem(double value) {
    if (value >= 0 && value <= fc::poisson_largest_background) return "";
    return "is not a number from 0 to " + std::to_string(static_cast<std::int64_t>(fc::poisson_largest_background));
}

// A count, a range's start and its step are whole as written, as a count
// given alone is: 2.99999999999999999999 reads as 3. A range's end may
// be any number.
void check_whole_as_written(std::string_view list) {
    // Each comma-separated item is split at its colons. The text before the first colon is the
    // count or start, and the text after the last colon is the step; the end between them is never
    // checked.
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        const std::string_view item = list.substr(start, comma - start);
        const std::size_t colon = item.find(':'), last_colon = item.rfind(':');
        // With fewer than two colons the second part is "1", which is whole, so only the first
        // part is judged. "0:10:2" checks "0" and "2", while "0:10" checks only "0".
        const std::string_view parts[] = {item.substr(0, colon),
                                          colon != last_colon ? item.substr(last_colon + 1) : std::string_view("1")};
        // Parts that do not read as decimals are not judged here.
        for (const std::string_view part : parts)
            if (read_decimal(part).problem == NumberProblem::none && !is_whole_as_written(part))
                fail_usage("--n: " + quoted(part) + " " + count_problem(0.5));
        start = comma + 1;
    }
}

void set_mode(PoissonOptions& options, Mode mode, const char* name) {
    // Intervals is the default and has no flag, so any second mode flag is refused, e.g. "--table
    // and --coverage given together".
    if (options.mode != Mode::intervals)
        fail_usage(std::string(options.mode_name) + " and " + name + " given together");
    options.mode = mode;
    options.mode_name = name;
}

// false for an option that is not fcpoisson's own.
bool read_own_option(PoissonOptions& options, int argc, char** argv, int& i) {
    const std::string_view arg = argv[i];
    if (arg == "--raw") {
        options.upper = fc::UpperEnd::raw;
        options.upper_given = true;
    } else if (arg == "--fix") {
        // --fix is not one of the nuisance options, so it leaves nuisance.given unset.
        options.nuisance.spread.fix_uncertain = true;
    } else if (arg == "--sensitivity") {
        set_mode(options, Mode::sensitivity, "--sensitivity");
    } else if (arg == "--table") {
        set_mode(options, Mode::table, "--table");
    } else if (arg == "--coverage") {
        set_mode(options, Mode::coverage, "--coverage");
    } else if (arg == "--acceptance") {
        set_mode(options, Mode::acceptance, "--acceptance");
    } else if (arg == "--expected") {
        set_mode(options, Mode::expected, "--expected");
    } else if (is_option(arg, "--method")) {
        // A later --method replaces an earlier one.
        options.methods = read_methods(option_value(argc, argv, i, "--method"));
        options.methods_given = true;
    } else if (is_option(arg, "--n")) {
        const char* text = option_value(argc, argv, i, "--n");
        options.n = read_list(text, "--n", count_problem);
        // Runs after read_list, so a value out of range is reported before text that is not whole
        // as written.
        check_whole_as_written(text);
    } else if (is_option(arg, "--b")) {
        options.b = read_list(option_value(argc, argv, i, "--b"), "--b", mean_problem);
    } else if (is_option(arg, "--mu")) {
        options.mu = read_list(option_value(argc, argv, i, "--mu"), "--mu", mean_problem);
        if (options.mu->size() > most_mu_values)
            fail_usage("--mu: more than " + std::to_string(most_mu_values) + " values");
    } else if (is_option(arg, "--layout")) {
        const std::string_view layout = option_value(argc, argv, i, "--layout");
        if (layout != "long" && layout != "wide") fail_usage("--layout: " + quoted(layout) + " is neither long nor wide");
        options.wide = layout == "wide";
        options.layout_given = true;
    } else if (read_nuisance_option(options.nuisance, argc, argv, i)) {
    } else if (is_option(arg, "--mu-max")) {
        const char* text = option_value(argc, argv, i, "--mu-max");
        const BackgroundReading m = read_background(text, "--mu-max");
        if (!m.problem.empty()) fail_usage(m.problem);
        options.mu_largest = m.b;
    } else {
        // read_arguments decides what to do with an argument that neither reader knows.
        return false;
    }
    return true;
}

// A sideband replaces the background's B and --b-sigma: intervals take
// counts alone, the sensitivity and expected limits no argument; the
// coverage takes the true B, about which it draws the sideband's count.
void check_sideband_combination(const PoissonOptions& o) {
    const NuisanceOptions& u = o.nuisance;
    // Any b_sigma other than 0 is refused alongside a sideband.
    if (u.spread.b_sigma != 0)
        fail_usage("--b-sideband and --tau measure the background, which --b-sigma describes too: give one or the other");
    if (o.mode == Mode::table) fail_usage("--table lays out backgrounds of --b, which a sideband replaces");
    if (o.file) fail_usage("-f reads n b pairs; with a sideband give the counts as arguments");
    if (u.spread.fix_uncertain)
        fail_usage("--fix takes the largest upper end over backgrounds from B to B + 1, which a sideband does not give");
    // Coverage takes tau alone and returns here, skipping the pair and mean checks below, which
    // need a sideband count.
    if (o.mode == Mode::coverage) {
        if (u.sideband_given)
            fail_usage("--coverage draws the sideband's count from Poisson(tau b) about the true B given: give --tau "
                       "without --b-sideband");
        if (o.nuisance.spread.eff_sigma > 0)
            fail_usage("--coverage with a sideband is computed for a known efficiency: --eff-sigma 0");
        return;
    }
    // Reached with either flag given, so outside coverage each flag demands the other.
    if (!u.sideband_given) fail_usage("--tau needs --b-sideband, the count seen in the sideband");
    if (!u.tau_given) fail_usage("--b-sideband needs --tau, the sideband's size over the signal region's");
    // The background's mean is (count + 1) / tau: a count of 9 with tau 0.5 gives 20. tau was
    // already checked to be above 0 when it was read.
    const double mean = (static_cast<double>(u.spread.sideband) + 1) / u.spread.tau;
    // The negated test makes a NaN mean fail too.
    if (!(mean <= fc::nuisance_largest_background)) {
        std::string shown;
        append_number(shown, u.spread.tau);
        fail_usage("--tau: " + shown + " leaves the background's mean (b_sideband + 1) / tau above 1e4");
    }
    // values holds the B arguments, and with a sideband these modes take none.
    if ((o.mode == Mode::sensitivity || o.mode == Mode::expected) && !o.values.empty())
        fail_usage(std::string(o.mode_name) + " with a sideband takes no B: the sideband gives the background");
}

// The estimates' options answer intervals and expected limits for every
// method (Roe-Woodroofe's with nothing uncertain), tables, sensitivities
// and, for one uncertain estimate, Feldman-Cousins's coverage at a list
// of mu.
void check_nuisance_combination(const PoissonOptions& o) {
    if (o.mode == Mode::acceptance)
        fail_usage(std::string("--b-sigma, --eff, --eff-sigma, --nuisance and --ordering do not belong to ") + o.mode_name);
    // Without --method the default list holds fc alone and passes; a given list must be exactly
    // fc.
    if (o.mode == Mode::coverage && o.methods_given && (o.methods.size() != 1 || !has_fc(o)))
        fail_usage("the coverage under an uncertain background or efficiency is Feldman-Cousins's (--method fc) alone");
    // --mu-max does not meet this: coverage under estimates needs an explicit --mu list.
    if (o.mode == Mode::coverage && !o.mu)
        fail_usage("--coverage with an uncertain estimate is computed at each mu of --mu LIST");
    if (o.mode == Mode::coverage && o.nuisance.spread.fix_uncertain)
        fail_usage("--fix: the coverage under an uncertain background or efficiency is computed for raw upper ends");
    // --tau or --b-sideband alone also set nuisance.given, so the sideband checks are reached
    // through here.
    if (o.nuisance.sideband_given || o.nuisance.tau_given) check_sideband_combination(o);
}

// What each mode takes, and nothing else.
void check_combination(const PoissonOptions& o) {
    const bool table = o.mode == Mode::table, grid = o.mode == Mode::coverage || o.mode == Mode::acceptance;
    // n and b are optionals, so these tests ask whether --n and --b were given at all.
    if (!table && (o.n || o.b)) fail_usage("--n and --b belong to --table");
    if (table && !(o.n && o.b)) fail_usage("--table needs --n and --b");
    if (table && (o.file || !o.values.empty())) fail_usage("--table takes its counts and backgrounds from --n and --b");
    if (!grid && o.mu) fail_usage("--mu belongs to --coverage and --acceptance");
    if (o.mode != Mode::coverage && o.mu_largest) fail_usage("--mu-max belongs to --coverage");
    if (o.mu && o.mu_largest) fail_usage("give --mu or --mu-max, not both");
    if (o.mode == Mode::acceptance && !o.mu) fail_usage("--acceptance needs --mu");
    // --layout is accepted only with --table --format csv, the one case where table_layout reads
    // wide.
    if (o.layout_given && !(table && o.format == Format::csv)) fail_usage("--layout belongs to --table --format csv");
    if (!table && o.mode != Mode::expected && o.format == Format::latex)
        fail_usage("--format latex belongs to --table and --expected");
    if (table && o.methods_given && o.wide) fail_usage("--layout wide has a column per b; with --method, the long one");
    if (o.mode == Mode::acceptance && o.upper_given) fail_usage("--raw changes upper ends, and --acceptance has none");
    // Intervals passes this test, so mode_name is never empty in this message.
    if (o.methods_given && !(o.mode == Mode::intervals || o.mode == Mode::coverage || o.mode == Mode::expected || table))
        fail_usage(std::string("--method belongs to intervals, --table, --coverage and --expected, not ") + o.mode_name);
    // methods starts as fc alone, so this fails only with a --method list that lacks fc.
    if (o.upper_given && !has_fc(o)) fail_usage("--raw changes Feldman-Cousins's upper ends, and --method has no fc");
    const bool fix = o.nuisance.spread.fix_uncertain;
    if (fix && o.upper_given) fail_usage("give --fix or --raw, not both");
    if (fix && o.mode == Mode::acceptance) fail_usage("--fix changes upper ends, and --acceptance has none");
    if (fix && !has_fc(o)) fail_usage("--fix changes Feldman-Cousins's upper ends, and --method has no fc");
    // Hill's sets need not be runs of counts, and the fix's search over
    // the backgrounds walks runs: refused here, not at some cell or count
    if (fix && o.nuisance.spread.ordering == fc::NuisanceOrdering::hill)
        fail_usage("--fix is computed for the integrated ordering: with --ordering hill the acceptance sets need not "
                   "be runs of counts");
    // Runs after the general rules, so a broken general rule is reported before any nuisance one.
    if (o.nuisance.given) check_nuisance_combination(o);
    if (o.mode != Mode::intervals && o.file) fail_usage("-f gives N B pairs, for intervals only");
    if (o.file && !o.values.empty()) fail_usage("give counts either as arguments or with -f, not both");
    // With a sideband, sensitivity and expected limits get their background from it and may have
    // no arguments at all.
    const bool sideband_alone = sideband(o.nuisance) && (o.mode == Mode::sensitivity || o.mode == Mode::expected);
    // The message says counts for intervals and backgrounds for the other modes, matching what the
    // arguments hold.
    if (!table && !o.file && o.values.empty() && !sideband_alone) fail_usage(o.mode == Mode::intervals ? "no counts" : "no backgrounds");
}

}  // namespace

PoissonOptions read_poisson_options(int argc, char** argv) {
    PoissonOptions options;
    // Only the CommonOptions part is assigned, so the fields the callback filled in the derived
    // part are kept. This must come before check_combination, which reads file, values and format
    // from that part.
    static_cast<CommonOptions&>(options) = read_arguments(
        argc, argv, poisson_help_text, [&](int& i) { return read_own_option(options, argc, argv, i); });
    check_combination(options);
    return options;
}

}  // namespace fctools
