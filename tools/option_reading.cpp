/*
 * Recognises an option written alone or as NAME=VALUE, takes its value from the same argument or
 * the next one, and tells negative numbers apart from options.
 */
#include "tools/option_reading.hpp"

#include "tools/decimal_number.hpp"
#include "tools/tool_exit.hpp"

#include <string>

namespace fctools {

bool is_option(std::string_view arg, std::string_view name) {
    return arg == name || (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=');
}

const char* option_value(int argc, char** argv, int& i, std::string_view name) {
    const std::string_view arg = argv[i];
    // This assumes is_option has already matched the name. An '=' right after the name starts an
    // attached value; otherwise i moves on to the next argument.
    if (arg.size() > name.size() && arg[name.size()] == '=') return argv[i] + name.size() + 1;
    if (++i >= argc) fail_usage(std::string(name) + " needs a value");
    return argv[i];
}

bool looks_like_option(std::string_view arg) {
    const std::string_view first = arg.substr(0, arg.find_first_of(",: \t"));
    return arg.size() > 1 && arg[0] == '-' && read_decimal(first).problem == NumberProblem::not_a_number;
}

}  // namespace fctools
