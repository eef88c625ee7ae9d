#pragma once

// Runs the built fcpoisson as fcgauss's tests run fcgauss.

#include "fcgauss_run.hpp"

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace fcgauss_test {

inline Outcome run_fcpoisson(const std::vector<std::string>& args, const Streams& streams = {}) {
    return run_tool(FCPOISSON_BIN, args, streams);
}

// The fields of a csv line, and a field read back as a double.
inline std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, ',');) out.push_back(field);
    return out;
}

inline double number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

}  // namespace fcgauss_test
