#pragma once

// A line of input as every tool reads it: two values separated by blanks,
// tabs or one comma; blank lines and lines whose first other character is
// '#' hold nothing to answer; a CR before the line's end is ignored.

#include <string>
#include <string_view>

namespace fctools {

struct PairLine {
    enum Kind { pair, skipped, refused } kind = refused;
    std::string_view first, second;
    std::string problem;  // what was wrong, when refused
};

// The two texts of a line; first_name and second_name say what they
// stand for in a message, example how a good line is written.
PairLine split_pair_line(std::string_view line, const char* first_name, const char* second_name, const char* example);

}  // namespace fctools
