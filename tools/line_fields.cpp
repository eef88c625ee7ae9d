/*
 * Splits a line into texts at blanks, tabs and commas, then checks how many there are and how they
 * were separated. split_line drops a final CR, skips blank and '#' lines, and checks the count
 * before stray commas, so a wrong count gets its message, and the decimal-comma hint, first.
 * split_pair_line is split_line allowing two values only, its names joined as "first and second".
 */
#include "tools/line_fields.hpp"

#include <algorithm>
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
        // A run of separators may hold one comma only between two fields; before the first field
        // or after the last (i has reached the end) none is allowed. "1,,2" has two commas in one
        // run and "1 2," a comma at the end: both set stray_comma.
        if (commas > (comma_allowed && i < line.size() ? 1 : 0)) fields.stray_comma = true;
        const std::size_t start = i;
        while (i < line.size() && !is_blank(line[i]) && line[i] != ',') ++i;
        // Only non-empty texts are kept, so a run of separators at either end adds no empty field.
        if (i > start) fields.texts.push_back(line.substr(start, i - start));
        comma_allowed = true;
    }
    return fields;
}

bool is_note_or_blank(std::string_view line) {
    const auto first = line.find_first_not_of(" \t");
    return first == std::string_view::npos || line[first] == '#';
}

LineValues refusal(std::string problem) { return {LineValues::refused, {}, std::move(problem)}; }

}  // namespace

LineValues split_line(std::string_view line, std::initializer_list<std::size_t> counts, const std::string& names,
                      const char* example) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (is_note_or_blank(line)) return {LineValues::skipped, {}, ""};
    Fields fields = split_fields(line);
    const std::size_t count = fields.texts.size();
    if (std::find(counts.begin(), counts.end(), count) == counts.end()) {
        std::string problem = std::to_string(count) + (count == 1 ? " value" : " values") + " where " + names + " belong";
        // Any comma at all prompts the hint, since a decimal comma splits a value in two: "1,2
        // 0,5" gives four values where two belong.
        if (line.find(',') != std::string_view::npos) problem += std::string(" (a decimal comma? write ") + example + ")";
        return refusal(problem);
    }
    if (fields.stray_comma) return refusal(names + " are separated by blanks, tabs or one comma");
    return {LineValues::values, std::move(fields.texts), ""};
}

PairLine split_pair_line(std::string_view line, const char* first_name, const char* second_name, const char* example) {
    const LineValues values = split_line(line, {2}, std::string(first_name) + " and " + second_name, example);
    // The two texts are views into line, valid only while line's characters are.
    if (values.kind == LineValues::values) return {PairLine::pair, values.texts[0], values.texts[1], ""};
    return {values.kind == LineValues::skipped ? PairLine::skipped : PairLine::refused, {}, {}, values.problem};
}

}  // namespace fctools
