#pragma once

// The start every tool benchmark shares: the program found, the process
// kept on one CPU, a scratch directory made, and a heading with the
// program and the load; and the line count of its outputs.

#include <string>

namespace bench {

// The program's absolute path (the runs start in a scratch directory), or
// "" when it is not an executable file.
std::string program_path(const std::string& given);

// How many lines a file has.
long lines_in(const std::string& path);

// The scratch directory; the benchmark ends with status 2 when none can
// be made.
std::string start_tool_bench(const std::string& name, const std::string& program);

}  // namespace bench
