#pragma once

// What holds for a whole run and changes how its numbers read, such as
// whether upper ends are fixed. A text report states each once in its
// heading, a LaTeX table in its comments and caption; csv and json repeat
// each in every row and object, so that a row taken out of its file still
// says what it is. A tool lists its settings in one place and this writes
// them in every format and layout.

#include <string>
#include <vector>

namespace fctools {

struct RunSetting {
    const char* name;          // the column: "fix"
    std::string value;         // as csv writes it: "true"; the tool's own words, never the user's text
    bool json_string = false;  // quoted in json ("fc"); else written bare (true, 2.5)
    std::string heading;       // the text heading's line: "upper ends: fixed ..."
    bool heading_only = false;  // csv and json carry it in a column of each row instead, where it varies
};

using RunSettings = std::vector<RunSetting>;

// One line per setting, for a text report's top; each after prefix ("% "
// makes them LaTeX comments).
void add_settings_heading(std::string& out, const RunSettings& settings, const char* prefix = "");

// A LaTeX caption line for a table: its title, then every setting's
// heading, each escaped for LaTeX and ended by "; ".
void add_settings_caption(std::string& out, const std::string& title, const RunSettings& settings);

// ",fix" after a csv header's other names.
void add_settings_names(std::string& out, const RunSettings& settings);

// ",true" after a csv row's values, or ",\"fix\":true" inside a json object.
void add_settings_values(std::string& out, const RunSettings& settings, bool json);

}  // namespace fctools
