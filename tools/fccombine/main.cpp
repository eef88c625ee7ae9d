// fccombine: the exact Feldman-Cousins interval for one signal counted in
// several channels, each n_i ~ Poisson(w_i mu + b_i). The whole input,
// arguments or a file, is one combined measurement.
//
//   fccombine [--cl LIST] [--method fc,cls,bayes] [--format text|csv|json]
//             [--nuisance gauss|lognormal] [--shared-sigma S] n,b[,w[,b_sigma,w_sigma]] ...
//   fccombine [--cl LIST] [--format text|csv|json] -f FILE   (- for standard input)
//   fccombine --coverage --mu LIST n,b[,w] ...

#include "model/combine/combine.hpp"
#include "tools/answer_run.hpp"
#include "tools/common_options.hpp"
#include "tools/decimal_number.hpp"
#include "tools/fccombine/channel_reading.hpp"
#include "tools/level_list.hpp"
#include "tools/model_message.hpp"
#include "tools/line_source.hpp"
#include "tools/number_ranges.hpp"
#include "tools/option_reading.hpp"
#include "tools/tool_exit.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace fctools;

// The short usage is handed to set_tool_texts in main. help_text is the longer text that --help
// shows through read_arguments.
constexpr const char* usage_text =
    "usage: fccombine [--cl LIST] [--method LIST] [--format text|csv|json]\n"
    "                 [--nuisance gauss|lognormal] [--shared-sigma S] n,b[,w[,b_sigma,w_sigma]] ...\n"
    "       fccombine [options] -f FILE   (- for standard input)\n"
    "       fccombine --coverage --mu LIST n,b[,w] ...\n";

constexpr const char* help_text =
    "fccombine: the exact Feldman-Cousins interval for one signal mu >= 0\n"
    "counted in several channels, channel i counting n_i ~ Poisson(w_i mu + b_i).\n"
    "Each argument (or line of FILE, # beginning a note) is one channel:\n"
    "n,b or n,b,w (w, the yield per unit mu, 1 unless given) or\n"
    "n,b,w,b_sigma,w_sigma (the background's and the yield's standard\n"
    "deviations, absolute, 0 unless given); all of them together are one\n"
    "measurement. The ordering is the likelihood ratio over\n"
    "the whole count space; ends are raw (the single count's fix has no\n"
    "published counterpart for several channels), each solved where the\n"
    "observed counts' membership changes, never read off a grid of mu.\n"
    "\n"
    "  --cl LIST        levels, percent (90, the default), fractions or 2sigma\n"
    "  --method LIST    fc (Feldman-Cousins, the default), cls (q = -2 ln of\n"
    "                   P(n | mu) / P(n | 0)) and bayes (the flat-prior upper limit\n"
    "                   on the product likelihood), side by side\n"
    "  --format F       text, csv (cl,method,lower,upper,exact,lower_se,upper_se)\n"
    "                   or json\n"
    "  --nuisance P     how the uncertain quantities spread: gauss (the default),\n"
    "                   a Gaussian truncated at 0 and renormalised, or lognormal,\n"
    "                   of the given mean and standard deviation\n"
    "  --shared-sigma S one more relative uncertainty shared by every yield (a\n"
    "                   luminosity), integrated outside the channels' own terms\n"
    "\n"
    "  --coverage --mu LIST   the exact coverage of the fc intervals at each true\n"
    "                   mu (ranges A:B:STEP too), b and w known; the channels'\n"
    "                   counts are not used\n"
    "\n"
    "A bad channel is named (channel 2, from 1) with its value, exit status 1;\n"
    "a count space too large to enumerate is refused with its size.\n";

// These values are the numbers in the method column: answer writes static_cast<double>(method),
// and layout lists the names fc, cls and bayes in this same order.
enum class Method { fc, cls, bayes };

// cl_given records whether --cl appeared, so that 90% alone can replace the common default levels.
struct CombineOptions {
    CommonOptions common;
    bool cl_given = false;
    std::vector<Method> methods{Method::fc};
    bool coverage = false;
    std::vector<double> mu;  // --mu, for the coverage
    fc::CombinedSpread spread;  // --nuisance, --shared-sigma
    bool spread_given = false;
};

// A comma-separated list of fc, cls and bayes, each once.
std::vector<Method> read_methods(std::string_view list) {
    std::vector<Method> methods;
    // Each pass takes the text up to the next comma. For "fc,cls", the first pass finds the comma
    // at 2 and reads "fc", and the second starts at 3 and reads "cls" to the end. A trailing comma
    // or an empty list gives an empty name, which is refused.
    for (std::size_t start = 0;;) {
        const std::size_t comma = list.find(',', start);
        // With npos as the length, substr takes the rest of the list.
        const std::string_view name = list.substr(start, comma == std::string_view::npos ? comma : comma - start);
        Method method;
        if (name == "fc")
            method = Method::fc;
        else if (name == "bayes")
            method = Method::bayes;
        else if (name == "cls")
            method = Method::cls;
        else
            fail_usage("--method: " + quoted(name) + " is none of fc, cls and bayes");
        // Each method may appear once, so the same column is never computed twice.
        if (std::find(methods.begin(), methods.end(), method) != methods.end())
            fail_usage("--method: " + quoted(name) + " given twice");
        methods.push_back(method);
        if (comma == std::string_view::npos) return methods;
        start = comma + 1;
    }
}

CombineOptions read_options(int argc, char** argv) {
    CombineOptions options;
    // The lambda is the tool's own-option reader. It captures options by reference, so coverage,
    // mu, methods and spread are set directly on the struct that is returned.
    options.common = read_arguments(argc, argv, help_text, [&](int& i) {
        const std::string_view arg = argv[i];
        if (arg == "--coverage") {
            options.coverage = true;
        } else if (is_option(arg, "--mu")) {
            RangeList list = read_ranges(option_value(argc, argv, i, "--mu"), "--mu");
            if (!list.problem.empty()) fail_usage(list.problem);
            // Written as !(mu >= 0) so that a NaN value would be refused as well.
            for (const double mu : list.values)
                if (!(mu >= 0)) fail_usage("--mu: " + std::to_string(mu) + " is negative");
            options.mu = std::move(list.values);
        } else if (is_option(arg, "--method")) {
            options.methods = read_methods(option_value(argc, argv, i, "--method"));
        } else if (is_option(arg, "--nuisance")) {
            const std::string_view pdf = option_value(argc, argv, i, "--nuisance");
            if (pdf != "gauss" && pdf != "lognormal") fail_usage("--nuisance: " + quoted(pdf) + " is neither gauss nor lognormal");
            options.spread.pdf = pdf == "gauss" ? fc::NuisancePdf::gauss : fc::NuisancePdf::lognormal;
            options.spread_given = true;
        } else if (is_option(arg, "--shared-sigma")) {
            const std::string_view text = option_value(argc, argv, i, "--shared-sigma");
            const DecimalNumber number = read_decimal(text);
            if (number.problem != NumberProblem::none)
                fail_usage("--shared-sigma: " + quoted(text) + " " + problem_text(number.problem) + decimal_comma_hint(text));
            if (number.value < 0) fail_usage("--shared-sigma: " + quoted(text) + " is negative");
            if (number.value > fc::combined_largest_shared_sigma)
                fail_usage("--shared-sigma: " + quoted(text) + " is above 10");
            // Adding 0.0 turns -0 into 0.
            options.spread.shared_sigma = number.value + 0.0;
            options.spread_given = true;
        } else {
            return false;
        }
        return true;
    });
    // A second scan is needed because read_arguments returns only the parsed levels. Without --cl
    // the tool uses 90% alone rather than the common defaults.
    for (int i = 1; i < argc; ++i)
        if (is_option(argv[i], "--cl")) options.cl_given = true;
    if (!options.cl_given) options.common.levels = {fc::level_with_content(0.9)};
    // Coverage mode needs --mu, and --mu means nothing without it. Coverage is also limited to the
    // fc method and to no shared sigma.
    if (options.coverage && options.mu.empty()) fail_usage("--coverage needs --mu LIST, the true means");
    if (!options.coverage && !options.mu.empty()) fail_usage("--mu is for --coverage");
    if (options.coverage && (options.methods.size() != 1 || options.methods[0] != Method::fc))
        fail_usage("--coverage is computed for fc alone");
    if (options.coverage && options.spread.shared_sigma > 0)
        fail_usage("--coverage is computed for known backgrounds and yields: no --shared-sigma");
    return options;
}

// The channels, or the exit status of a refusal already reported.
struct Channels {
    std::vector<fc::Channel> list;
    // This stays -1 while reading succeeds. main returns it as the exit status once it is 0 or
    // above.
    int refused = -1;
};

// take returns false after reporting a refusal, which stops all reading. The channel number in the
// message is the count of channels read so far plus one, so skipped lines do not advance it.
bool take(Channels& channels, std::string_view text) {
    const ChannelReading reading = read_channel(text);
    if (reading.kind == ChannelReading::skipped) return true;
    if (reading.kind == ChannelReading::refused) {
        report_problem("channel " + std::to_string(channels.list.size() + 1) + ": " + reading.problem);
        channels.refused = some_refused;
        return false;
    }
    channels.list.push_back(reading.channel);
    return true;
}

Channels read_channels(const CombineOptions& options, char** argv) {
    Channels channels;
    if (!options.common.file) {
        for (const int at : options.common.values)
            if (!take(channels, argv[at])) return channels;
    } else {
        // Giving -f and value arguments together is a usage error, raised before the file is
        // opened.
        if (!options.common.values.empty()) fail_usage("channels come from -f or from arguments, not both");
        const int fd = open_input(options.common.file);
        LineSource source(fd, [] {});
        Line line;
        while (source.next(line)) {
            // A line that is too long ends the whole input. Every channel belongs to one
            // measurement, so no answer is given from the rest.
            if (line.too_long) {
                report_problem("channel " + std::to_string(channels.list.size() + 1) + ": a line too long");
                channels.refused = some_refused;
                return channels;
            }
            // '#' begins a note, anywhere on the line
            if (!take(channels, line.text.substr(0, line.text.find('#')))) return channels;
        }
        // A read error is checked once the loop ends and is reported through fail with strerror's
        // text for the error the source kept.
        if (source.error() != 0) fail("cannot read " + std::string(options.common.file) + ": " + std::strerror(source.error()));
    }
    // An input of notes and blank lines only is refused in the same way as no arguments.
    if (channels.list.empty()) {
        report_problem("no channels");
        channels.refused = some_refused;
    }
    return channels;
}

ReportLayout layout(std::size_t channels, const fc::CombinedSpread& spread, bool uncertain) {
    static constexpr const char* methods[] = {"fc", "cls", "bayes"};
    static constexpr const char* exact[] = {"false", "true"};
    ReportLayout layout;
    // These seven columns match the seven numbers answer inserts for each level and method.
    layout.row = {{"cl"}, {"method", false, methods}, {"lower"}, {"upper"},
                  {"exact", false, exact, true}, {"lower_se"}, {"upper_se"}};
    layout.settings = {
        {"channels", std::to_string(channels), false, "channels: " + std::to_string(channels) + ", one measurement"},
        {"ends", "raw", true, "ends: raw (no fix is published for several channels)"}};
    // The nuisance and shared-sigma settings are added only when uncertain is true; answer takes
    // that from fc::combined_uncertain.
    if (uncertain) {
        const bool gauss = spread.pdf == fc::NuisancePdf::gauss;
        layout.settings.push_back(
            {"nuisance", gauss ? "gauss" : "lognormal", true,
             gauss ? "uncertain estimates: Gaussian, truncated at 0 and renormalised (--nuisance gauss)"
                   : "uncertain estimates: log-normal of the given mean and standard deviation (--nuisance lognormal)"});
        // append_number fills the empty value, which is then appended to the heading. With S 0.05
        // the heading ends "= 0.05 (--shared-sigma)".
        RunSetting shared{"shared_sigma", "", false, "shared relative sigma on every yield = "};
        append_number(shared.value, spread.shared_sigma);
        shared.heading += shared.value + " (--shared-sigma)";
        layout.settings.push_back(shared);
    }
    return layout;
}

ReportLayout coverage_layout(std::size_t channels) {
    ReportLayout layout;
    layout.row = {{"mu"}, {"cl"}, {"coverage"}};
    layout.settings = {
        {"channels", std::to_string(channels), false, "channels: " + std::to_string(channels) + ", b and w known"},
        {"ends", "raw", true, "ends: raw (no fix is published for several channels)"}};
    return layout;
}

// The coverage at each mu of --mu, each level's intervals solved once
// (the channels' counts are not used).
int answer_coverage(const CombineOptions& options, const std::vector<fc::Channel>& channels) {
    std::vector<double> rows;
    // top is the largest true mean, so each level's coverage is built once for every mu asked.
    // options.mu is never empty here, because --coverage without --mu was refused.
    const double top = *std::max_element(options.mu.begin(), options.mu.end());
    for (const auto& level : options.common.levels) {
        try {
            const fc::CombinedCoverage coverage(channels, level, top);
            // Each row has three numbers, matching coverage_layout's mu, cl and coverage columns.
            for (const double mu : options.mu) rows.insert(rows.end(), {mu, level.cl, coverage.at(mu)});
        } catch (const std::exception& e) {
            report_problem(model_message(e));
            return some_refused;
        }
    }
    // The run is created only after every level has succeeded, so a failure leaves no partial
    // table on the output.
    AnswerRun run(options.common.format, coverage_layout(channels.size()));
    run.answer({}, rows);
    return run.finish();
}

int answer(const CombineOptions& options, const std::vector<fc::Channel>& channels) {
    if (options.coverage) return answer_coverage(options, channels);
    std::vector<double> rows;
    for (const auto& level : options.common.levels) {
        for (const Method method : options.methods) {
            try {
                const auto& spread = options.spread;
                // Any method other than bayes or cls gets the fc interval; the empty braces pass a
                // value-initialised third argument.
                const fc::Interval interval = method == Method::bayes ? fc::combined_bayes_interval(channels, level, spread)
                                              : method == Method::cls ? fc::combined_cls_interval(channels, level, spread)
                                                                      : fc::combined_interval(channels, level, {}, spread);
                // exact is always written as 1, and both standard errors as 0.
                rows.insert(rows.end(), {level.cl, static_cast<double>(method), interval.lower, interval.upper, 1, 0, 0});
            } catch (const std::exception& e) {
                // The first failure, at any level or method, is reported and ends the tool with no
                // rows written.
                report_problem(model_message(e));
                return some_refused;
            }
        }
    }
    AnswerRun run(options.common.format,
                  layout(channels.size(), options.spread, fc::combined_uncertain(channels, options.spread)));
    run.answer({}, rows);
    return run.finish();
}

}  // namespace

int main(int argc, char** argv) {
    set_tool_texts({"fccombine", usage_text});
    const CombineOptions options = read_options(argc, argv);
    // Channels are read before any answer is given. A refusal's status is returned with nothing
    // written to the output.
    const Channels channels = read_channels(options, argv);
    if (channels.refused >= 0) return channels.refused;
    try {
        // check_channels checks the whole set against the spread, and its domain_error is reported
        // as a refusal.
        fc::check_channels(channels.list, options.spread);
    } catch (const std::domain_error& e) {
        report_problem(model_message(e));
        return some_refused;
    }
    return answer(options, channels.list);
}
