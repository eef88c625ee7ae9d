#include "tools/interval_report.hpp"

#include "tools/decimal_number.hpp"

#include <charconv>
#include <cstdint>

namespace fctools {

namespace {

// Wide enough for the longest shortest text of a double, 24 characters,
// and a gap, so that the columns line up whatever the numbers.
constexpr std::size_t first_column = 25;
constexpr std::size_t other_column = 26;
constexpr std::size_t indent = 2;

void pad_to(std::string& out, std::size_t line_start, std::size_t column) {
    const std::size_t used = out.size() - line_start;
    out.append(used < column ? column - used : 1, ' ');
}

void append_value(std::string& out, const Column& column, double value) {
    if (!column.whole) return append_number(out, value);
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::int64_t>(value)).ptr;
    out.append(buffer, end);
}

// One line of a block: an indent, then each column starting at the same
// place on every line.
template <typename AppendCell>
void add_text_line(std::string& out, std::size_t columns, AppendCell append_cell) {
    const std::size_t line_start = out.size();
    out.append(indent, ' ');
    for (std::size_t k = 0; k < columns; ++k) {
        if (k > 0) pad_to(out, line_start, indent + first_column + other_column * (k - 1));
        append_cell(k);
    }
    out += '\n';
}

void add_text_block(std::string& out, const ReportLayout& layout, std::span<const double> given,
                    std::span<const double> rows, bool first) {
    if (!first) out += '\n';
    for (std::size_t k = 0; k < layout.given.size(); ++k) {
        if (k > 0) out += ", ";
        out += layout.given[k].name;
        out += " = ";
        append_value(out, layout.given[k], given[k]);
    }
    out += '\n';
    const std::size_t width = layout.row.size();
    add_text_line(out, width, [&](std::size_t k) { out += layout.row[k].name; });
    for (std::size_t r = 0; r + width <= rows.size(); r += width)
        add_text_line(out, width, [&](std::size_t k) { append_value(out, layout.row[k], rows[r + k]); });
}

// The values of one record's row, each after its own text: the
// separators of a csv row, the keys of a json object.
void add_fields(std::string& out, const ReportLayout& layout, std::span<const double> given,
                std::span<const double> row, bool json) {
    bool first = true;
    const auto add = [&](const Column& column, double value) {
        if (json) {
            out += first ? "{\"" : ",\"";
            out += column.name;
            out += "\":";
        } else if (!first) {
            out += ',';
        }
        append_value(out, column, value);
        first = false;
    };
    for (std::size_t k = 0; k < layout.given.size(); ++k) add(layout.given[k], given[k]);
    for (std::size_t k = 0; k < layout.row.size(); ++k) add(layout.row[k], row[k]);
    add_settings_values(out, layout.settings, json);
    out += json ? "}" : "\n";
}

}  // namespace

bool read_format(std::string_view name, Format& format) {
    if (name == "text") format = Format::text;
    else if (name == "csv") format = Format::csv;
    else if (name == "json") format = Format::json;
    else if (name == "latex") format = Format::latex;
    else return false;
    return true;
}

void IntervalReport::begin(std::string& out) {
    if (format_ == Format::csv) {
        bool first = true;
        for (const auto* columns : {&layout_.given, &layout_.row})
            for (const Column& column : *columns) {
                if (!first) out += ',';
                out += column.name;
                first = false;
            }
        add_settings_names(out, layout_.settings);
        out += '\n';
    }
    if (format_ == Format::json) out += '[';
    if (format_ == Format::text && !layout_.settings.empty()) {
        add_settings_heading(out, layout_.settings);
        first_ = false;  // a blank line between the heading and the first block
    }
}

void IntervalReport::add(std::string& out, std::span<const double> given, std::span<const double> rows) {
    const std::size_t width = layout_.row.size();
    if (format_ == Format::text) {
        add_text_block(out, layout_, given, rows, first_);
        first_ = false;
    } else {
        for (std::size_t r = 0; r + width <= rows.size(); r += width) {
            if (format_ == Format::json) out += first_ && r == 0 ? "\n" : ",\n";
            add_fields(out, layout_, given, rows.subspan(r, width), format_ == Format::json);
            first_ = false;
        }
    }
}

void IntervalReport::end(std::string& out) {
    if (format_ == Format::json) out += first_ ? "]\n" : "\n]\n";
}

}  // namespace fctools
