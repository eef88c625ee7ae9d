#pragma once

// How a tool ends and speaks on standard error: its exit statuses, and
// the messages that name it and, for a usage error, repeat its usage.

#include <string>

namespace fctools {

inline constexpr int all_answered = 0;
inline constexpr int some_refused = 1;
inline constexpr int could_not_run = 2;  // a usage error, or input or output that failed

// The tool's name, for every message, and its usage lines.
struct ToolTexts {
    const char* name;
    const char* usage;
};

// Set once, first thing in main.
void set_tool_texts(const ToolTexts& texts);

// "NAME: " and the text, on standard error.
void report_problem(const std::string& problem);

[[noreturn]] void fail(const std::string& problem);
[[noreturn]] void fail_usage(const std::string& problem);

// The help text on standard output, then the end of the run.
[[noreturn]] void show_help(const char* help_text);

}  // namespace fctools
