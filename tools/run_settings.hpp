#pragma once

// What holds for a whole run and changes how its numbers read, such as
// whether upper ends are fixed. A text report states each once in its
// heading; csv and json repeat each in every row and object, so that a
// row taken out of its file still says what it is. A tool lists its
// settings in one place and this writes them everywhere.

#include <string>
#include <vector>

namespace fctools {

struct RunSetting {
    const char* name;          // the column: "fix"
    std::string value;         // as csv writes it: "true"; the tool's own words, never the user's text
    bool json_string = false;  // quoted in json ("fc"); else written bare (true, 2.5)
    std::string heading;       // the text heading's line: "upper ends: fixed ..."
};

using RunSettings = std::vector<RunSetting>;

// One line per setting, for a text report's top; each after prefix ("% "
// makes them LaTeX comments).
void add_settings_heading(std::string& out, const RunSettings& settings, const char* prefix = "");

// ",fix" after a csv header's other names.
void add_settings_names(std::string& out, const RunSettings& settings);

// ",true" after a csv row's values, or ",\"fix\":true" inside a json object.
void add_settings_values(std::string& out, const RunSettings& settings, bool json);

}  // namespace fctools
