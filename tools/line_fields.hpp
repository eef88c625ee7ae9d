#pragma once

// A line of input as every tool reads it: two values separated by blanks,
// tabs or one comma; blank lines and lines whose first other character is
// '#' hold nothing to answer; a CR before the line's end is ignored.

#include <string>
#include <string_view>
#include <initializer_list>
#include <vector>

namespace fctools {

struct PairLine {
    enum Kind { pair, skipped, refused } kind = refused;
    std::string_view first, second;
    std::string problem;  // what was wrong, when refused
};

// The texts of a line that holds one of the value counts allowed;
// names says what they stand for in a message ("n and b"), example how
// a good line is written.
struct LineValues {
    enum Kind { values, skipped, refused } kind = refused;
    std::vector<std::string_view> texts;
    std::string problem;  // what was wrong, when refused
};
LineValues split_line(std::string_view line, std::initializer_list<std::size_t> counts, const std::string& names,
                      const char* example);

// The two texts of a line; first_name and second_name say what they
// stand for in a message, example how a good line is written.
PairLine split_pair_line(std::string_view line, const char* first_name, const char* second_name, const char* example);

}  // namespace fctools
