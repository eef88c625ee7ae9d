#pragma once

// A refusal's text from the model, for a tool's message: the model writes
// a value it refuses with 17 significant digits (eff 9.9999999999999995e-08),
// the tools every number as the shortest text that reads back to the same
// double (eff 1e-7), the one a user most likely typed.

#include <exception>
#include <string>
#include <string_view>

namespace fctools {

// Each number written with more digits than its double needs, or with a
// padded exponent (1e+05), rewritten in the shortest text; texts in double
// quotes (a user's own) and numbers already short (1e-6, 10000) are left
// as they are.
std::string shortest_numbers(std::string_view text);

// The refusal's what(), its numbers made shortest.
std::string model_message(const std::exception& refusal);

}  // namespace fctools
