#pragma once

// What each kind of argument may hold, the same as the command-line tools
// accept, and the ValueError that names the first element that breaks it.

#include "python/array_argument.hpp"

namespace fcpy {

// What is wrong with a value, or nullptr when nothing is.
using Rule = const char* (*)(double value);

const char* real_problem(double value);        // finite
const char* positive_problem(double value);    // finite and > 0
const char* level_problem(double value);       // strictly between 0 and 1
const char* mean_problem(double value);        // finite and >= 0
const char* count_problem(double value);       // a whole number from 0 to the largest count
const char* background_problem(double value);  // from 0 to the largest background
const char* signal_problem(double value);      // a Poisson mean: as a background

// Raises ValueError "n[1, 2] = 2.5 is not a whole number" for the first
// element, in the argument's own order, that breaks the rule. The walk
// runs without the GIL.
void require(const ArrayArgument& argument, Rule rule);

}  // namespace fcpy
