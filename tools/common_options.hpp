#pragma once

// The options every tool takes: -h/--help, -f FILE, --cl LIST and
// --format FORMAT; and the arguments that are values, not options (a
// minus sign before a number makes a value; "--" ends the options).

#include "model/numeric/level.hpp"
#include "tools/interval_report.hpp"

#include <functional>
#include <vector>

namespace fctools {

struct CommonOptions {
    Format format = Format::text;
    std::vector<fc::Level> levels;  // the default levels unless --cl
    const char* file = nullptr;     // -f's argument
    std::vector<int> values;        // where the value arguments are in argv
};

// Reads an option of the tool's own at argv[i], moving i past its value;
// false when the option is not one of its own.
using OwnOption = std::function<bool(int& i)>;

// Every argument of argv; an option neither common nor the tool's own,
// or any option given twice, is a usage error, and --help shows
// help_text and ends the run.
CommonOptions read_arguments(int argc, char** argv, const char* help_text, const OwnOption& own_option);

}  // namespace fctools
