#include "tools/line_fields.hpp"

#include <vector>

namespace fctools {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

struct Fields {
    std::vector<std::string_view> texts;
    bool stray_comma = false;  // a separator held more than one comma, or a comma stood at either end
};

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

PairLine refusal(std::string problem) { return {PairLine::refused, {}, {}, std::move(problem)}; }

}  // namespace

PairLine split_pair_line(std::string_view line, const char* first_name, const char* second_name, const char* example) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (is_note_or_blank(line)) return {PairLine::skipped, {}, {}, ""};
    const Fields fields = split_fields(line);
    const std::string names = std::string(first_name) + " and " + second_name;
    if (fields.texts.size() != 2) {
        const std::size_t count = fields.texts.size();
        std::string problem = std::to_string(count) + (count == 1 ? " value" : " values") + " where " + names + " belong";
        if (line.find(',') != std::string_view::npos) problem += std::string(" (a decimal comma? write ") + example + ")";
        return refusal(problem);
    }
    if (fields.stray_comma) return refusal(names + " are separated by blanks, tabs or one comma");
    return {PairLine::pair, fields.texts[0], fields.texts[1], ""};
}

}  // namespace fctools
