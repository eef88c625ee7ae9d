#pragma once

// Runs the built fcpoisson as fcgauss's tests run fcgauss.

#include "fcgauss_run.hpp"

namespace fcgauss_test {

inline Outcome run_fcpoisson(const std::vector<std::string>& args, const Streams& streams = {}) {
    return run_tool(FCPOISSON_BIN, args, streams);
}

}  // namespace fcgauss_test
