/*
 * Writes a run's settings in each output form: plain heading lines, a LaTeX caption, csv column
 * names, and csv or json values for each row. Names and values keep the settings' order and skip
 * the same heading_only settings, so each row from add_settings_values lines up with the header
 * from add_settings_names.
 */
#include "tools/run_settings.hpp"

#include <string_view>

namespace fctools {

void add_settings_heading(std::string& out, const RunSettings& settings, const char* prefix) {
    for (const RunSetting& setting : settings) out += prefix + setting.heading + "\n";
}

namespace {

// Text as LaTeX prints it: its special characters escaped, and "--" kept
// from becoming a dash.
std::string latex_text(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') out += "\\textbackslash{}";
        else if (c == '~') out += "\\textasciitilde{}";
        else if (c == '^') out += "\\textasciicircum{}";
        else if (std::string_view("#$%&_{}").find(c) != std::string_view::npos) (out += '\\') += c;
        else if (c == '-' && i + 1 < text.size() && text[i + 1] == '-') out += "-{}";
        else out += c;
    }
    return out;
}

}  // namespace

void add_settings_caption(std::string& out, const std::string& title, const RunSettings& settings) {
    out += "\\caption{" + latex_text(title);
    for (const RunSetting& setting : settings) out += "; " + latex_text(setting.heading);
    out += "}\n";
}

void add_settings_names(std::string& out, const RunSettings& settings) {
    for (const RunSetting& setting : settings)
        if (!setting.heading_only) (out += ',') += setting.name;
}

void add_settings_values(std::string& out, const RunSettings& settings, bool json) {
    for (const RunSetting& setting : settings) {
        if (setting.heading_only) continue;
        out += ',';
        if (json) ((out += '"') += setting.name) += "\":";
        // Only json with json_string set is quoted, so a flag stays bare as "fix":true while csv
        // always writes the value unquoted.
        const bool quote = json && setting.json_string;
        if (quote) out += '"';
        out += setting.value;
        if (quote) out += '"';
    }
}

}  // namespace fctools
