// fcpoisson: exact Feldman-Cousins intervals for the mean mu >= 0 of a
// Poisson count with a known background, at any confidence level; the
// sensitivity, the coverage and the acceptance sets of the same belt;
// and the paper's tables.
//
//   fcpoisson [--cl LIST] [--format text|csv|json] [--raw] N B [N B ...]
//   fcpoisson [--cl LIST] [--format text|csv|json] [--raw] -f FILE   (- for standard input)
//   fcpoisson --sensitivity | --coverage | --acceptance ... B [B ...]
//   fcpoisson --table --n LIST --b LIST
//
// options.cpp reads the command line, settings.cpp says what every output
// states of it, and a file per mode answers.

#include "tools/fcpoisson/help.hpp"
#include "tools/fcpoisson/modes.hpp"
#include "tools/tool_exit.hpp"

namespace {

using namespace fctools;

int answer(const PoissonOptions& options, char** argv) {
    switch (options.mode) {
        case Mode::intervals: return answer_intervals(options, argv);
        case Mode::table: return answer_table(options);
        case Mode::sensitivity: return answer_sensitivity(options, argv);
        case Mode::coverage: return answer_coverage(options, argv);
        case Mode::acceptance: return answer_acceptance(options, argv);
    }
    return could_not_run;
}

}  // namespace

int main(int argc, char** argv) {
    set_tool_texts({"fcpoisson", poisson_usage_text});
    return answer(read_poisson_options(argc, argv), argv);
}
