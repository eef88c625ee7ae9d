#pragma once

// The fields of a line of input, as every tool reads them: separated by
// blanks, tabs or one comma.

#include <string_view>
#include <vector>

namespace fctools {

struct Fields {
    std::vector<std::string_view> texts;
    bool stray_comma = false;  // a separator held more than one comma, or a comma stood at either end
};

Fields split_fields(std::string_view line);

// A line of blanks only, or whose first other character is '#', holds
// nothing to answer.
bool is_note_or_blank(std::string_view line);

// The line without the CR of a CR LF.
std::string_view without_cr(std::string_view line);

}  // namespace fctools
