/*
 * Writes a tool's messages to standard error, prefixed with its name, and ends runs with the
 * matching exit status; help goes to standard output instead.
 */
#include "tools/tool_exit.hpp"

#include "tools/output.hpp"
#include "textio/fd_write.hpp"

#include <unistd.h>

#include <cstdlib>

namespace fctools {

namespace {

ToolTexts tool{"", ""};

void write_error(const std::string& text) { textio::write_all(STDERR_FILENO, text.data(), text.size()); }

}  // namespace

void set_tool_texts(const ToolTexts& texts) { tool = texts; }

void report_problem(const std::string& problem) { write_error(std::string(tool.name) + ": " + problem + "\n"); }

void fail(const std::string& problem) {
    report_problem(problem);
    std::exit(could_not_run);
}

void fail_usage(const std::string& problem) {
    write_error(std::string(tool.name) + ": " + problem + "\n" + tool.usage);
    std::exit(could_not_run);
}

void show_help(const char* help_text) {
    // Help goes through Output, so a failed write ends the run with could_not_run and not with
    // all_answered.
    Output help;
    help.text = help_text;
    help.flush();
    std::exit(all_answered);
}

}  // namespace fctools
