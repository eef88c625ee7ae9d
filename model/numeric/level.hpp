#pragma once

// model/numeric: what every model stands on: confidence levels (and the
// standard four), bracketed roots, short integrals. It includes
// nothing else of model/; every other family may include it.

// A confidence level: the probability content of every acceptance
// interval, and its complement, kept separately so that tails stay exact.

namespace fc {

struct Level {
    const char* name;  // how a program labels it, or ""
    double cl;         // probability content of an acceptance interval
    double alpha;      // 1 - cl
};

// A level of any content strictly between 0 and 1, unnamed. Its alpha is
// exact from 0.5 up, where the small tail needs it.
inline Level level_with_content(double cl) { return {"", cl, 1 - cl}; }

// The lower and upper end of a confidence interval.
struct Interval {
    double lower;
    double upper;
};

}  // namespace fc
