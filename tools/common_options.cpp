/*
 * Reads the command line in one pass: read_arguments walks argv from index 1, keeps the index of
 * each value argument, and hands each option first to read_common_option and then to the tool's
 * own_option callback. Either reader may move i past the option's value, so the loop goes on after
 * that value. A repeat is detected by the name before any '=', and the levels start as
 * default_levels() and change only with --cl.
 */
#include "tools/common_options.hpp"

#include "tools/decimal_number.hpp"
#include "tools/level_list.hpp"
#include "tools/option_reading.hpp"
#include "tools/tool_exit.hpp"

#include <algorithm>
#include <string>
#include <string_view>

namespace fctools {

namespace {

// false for an option that is not a common one.
bool read_common_option(CommonOptions& options, int argc, char** argv, int& i, const char* help_text) {
    const std::string_view arg = argv[i];
    if (arg == "-h" || arg == "--help") {
        show_help(help_text);
    } else if (arg == "-f") {
        // -f takes its value only as the next argument; ++i moves past it so the outer loop does
        // not also keep the file name as a value.
        if (++i >= argc) fail_usage("-f needs a file name (- for standard input)");
        options.file = argv[i];
    } else if (is_option(arg, "--cl")) {
        LevelList list = read_level_list(option_value(argc, argv, i, "--cl"));
        if (!list.problem.empty()) fail_usage(list.problem);
        options.levels = std::move(list.levels);
    } else if (is_option(arg, "--format")) {
        const char* name = option_value(argc, argv, i, "--format");
        if (!read_format(name, options.format))
            fail_usage("--format: " + quoted(name) + " is none of text, csv and json");
    } else {
        return false;
    }
    return true;
}

}  // namespace

// One rule for every option: given twice, it is a usage error, since
// which of the two was meant cannot be known.
CommonOptions read_arguments(int argc, char** argv, const char* help_text, const OwnOption& own_option) {
    CommonOptions options;
    options.levels = default_levels();
    std::vector<std::string_view> given;
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // After "--", or for text that looks_like_option rejects (such as a negative number), the
        // argument is a value and only its index is kept.
        if (options_ended || !looks_like_option(arg)) {
            options.values.push_back(i);
        } else if (arg == "--") {
            options_ended = true;
        } else {
            // The name is cut at '=' so "--cl=90" and "--cl 90" count as one option when repeats
            // are checked; "-f" has no '=', so the whole argument is its name.
            const std::string_view name = arg.substr(0, arg.find('='));
            if (std::find(given.begin(), given.end(), name) != given.end())
                fail_usage(std::string(name) + " given twice");
            // Common options are tried first, so a tool's own reader is never asked about -h, -f,
            // --cl or --format.
            if (!read_common_option(options, argc, argv, i, help_text) && !own_option(i))
                fail_usage("unknown option " + quoted(arg));
            given.push_back(name);
        }
    }
    return options;
}

}  // namespace fctools
