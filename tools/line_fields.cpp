#include "tools/line_fields.hpp"

namespace fctools {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

Fields split_fields(std::string_view line) {
    Fields fields;
    std::size_t i = 0;
    bool comma_allowed = false;  // none before the first field
    while (i < line.size()) {
        int commas = 0;
        for (; i < line.size() && (is_blank(line[i]) || line[i] == ','); ++i) commas += line[i] == ',';
        if (commas > (comma_allowed && i < line.size() ? 1 : 0)) fields.stray_comma = true;
        const std::size_t start = i;
        while (i < line.size() && !is_blank(line[i]) && line[i] != ',') ++i;
        if (i > start) fields.texts.push_back(line.substr(start, i - start));
        comma_allowed = true;
    }
    return fields;
}

bool is_note_or_blank(std::string_view line) {
    const auto first = line.find_first_not_of(" \t");
    return first == std::string_view::npos || line[first] == '#';
}

std::string_view without_cr(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

}  // namespace fctools
