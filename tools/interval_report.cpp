/*
 * Writes records, each made of given values and a flat run of rows, as aligned text blocks, csv
 * lines, a json array of objects, or LaTeX tables grouped by confidence level. IntervalReport
 * needs begin, then any number of add calls, then end: begin writes the csv header, the json '['
 * or the settings heading; add writes or collects each record; end closes the json array and
 * writes the LaTeX tables. first_ is shared by begin and add to tell whether a separator goes
 * before the next record. tables_ holds the LaTeX grids until end.
 */
#include "tools/interval_report.hpp"

#include "tools/decimal_number.hpp"
#include "tools/latex_table.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace fctools {

namespace {

// Wide enough for the longest shortest text of a double, 24 characters,
// and a gap, so that the columns line up whatever the numbers.
constexpr std::size_t first_column = 25;
constexpr std::size_t other_column = 26;
constexpr std::size_t indent = 2;

// Pads the current line with spaces up to the given column. When the text already reaches or
// passes it, one space is added so that cells never touch. Example: with 30 characters used and
// the column at 27, one space is appended.
void pad_to(std::string& out, std::size_t line_start, std::size_t column) {
    const std::size_t used = out.size() - line_start;
    out.append(used < column ? column - used : 1, ' ');
}

void append_value(std::string& out, const Column& column, double value) {
    if (column.labels) {
        // With labels, the value is an index into the column's labels and is written as that
        // label.
        out += column.labels[static_cast<std::size_t>(value)];
        return;
    }
    if (!column.whole) return append_number(out, value);
    // A whole column is truncated to an int64 and written with to_chars. 24 characters hold any
    // int64, whose longest text is 20 characters.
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
        // Column k > 0 starts at indent + 25 + 26 (k - 1): 27 for the second column, 53 for the
        // third. Column 0 follows the indent directly.
        if (k > 0) pad_to(out, line_start, indent + first_column + other_column * (k - 1));
        append_cell(k);
    }
    out += '\n';
}

void add_text_block(std::string& out, const ReportLayout& layout, std::span<const double> given,
                    std::span<const double> rows, bool first) {
    // Every block but the first is preceded by a blank line.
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
    // rows holds width values per row. A trailing run shorter than width is not written, and empty
    // rows give only the heading line of names.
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
            // In json each value is preceded by its key, with "{" before the first and "," before
            // the others. In csv, values are just separated by commas.
            out += first ? "{\"" : ",\"";
            out += column.name;
            out += "\":";
        } else if (!first) {
            out += ',';
        }
        // Json labels are quoted strings unless the column asks for bare labels; csv never quotes.
        const bool quote = json && column.labels && !column.bare_labels;
        if (quote) out += '"';
        append_value(out, column, value);
        if (quote) out += '"';
        first = false;
    };
    for (std::size_t k = 0; k < layout.given.size(); ++k) add(layout.given[k], given[k]);
    for (std::size_t k = 0; k < layout.row.size(); ++k) add(layout.row[k], row[k]);
    // Every record ends with the run settings' values, matching the names begin adds to the csv
    // header.
    add_settings_values(out, layout.settings, json);
    out += json ? "}" : "\n";
}

// A number of a LaTeX table as the paper prints it; a count, a label and
// a negative value as they are.
std::string latex_value(const Column& column, double value) {
    std::string text;
    // Labels, whole counts and any value that is not >= 0, including NaN, are written as
    // append_value gives them. Every other value is rounded to two decimals.
    if (column.labels || column.whole || !(value >= 0)) append_value(text, column, value);
    else text = two_decimals(value);
    return text;
}

std::size_t column_named(const std::vector<Column>& columns, std::string_view name) {
    for (std::size_t k = 0; k < columns.size(); ++k)
        if (name == columns[k].name) return k;
    // Returns columns.size() when no column has the name, which callers treat as absent.
    return columns.size();
}

// Each row goes to its level's table: labelled by the first given value
// in full, a cell for every other value but the level.
void add_latex_rows(std::vector<std::pair<double, TextGrid>>& tables, const ReportLayout& layout,
                    std::span<const double> given, std::span<const double> rows) {
    const std::size_t width = layout.row.size(), cl = column_named(layout.row, "cl");
    for (std::size_t r = 0; r + width <= rows.size(); r += width) {
        // Without a cl column every row counts as level 0, so all rows share one table.
        const double level = cl < width ? rows[r + cl] : 0;
        // Tables are matched by exact equality of the level and kept in the order their levels
        // first appear.
        auto table = std::find_if(tables.begin(), tables.end(), [&](const auto& t) { return t.first == level; });
        if (table == tables.end()) {
            TextGrid grid;
            grid.corner = layout.given[0].name;
            const auto add_heads = [&](const std::vector<Column>& columns, std::size_t from) {
                for (std::size_t k = from; k < columns.size(); ++k)
                    if (&columns != &layout.row || k != cl)
                        grid.heads.push_back(columns[k].latex_head ? columns[k].latex_head : columns[k].name);
            };
            add_heads(layout.given, 1);
            add_heads(layout.row, 0);
            tables.emplace_back(level, std::move(grid));
            table = tables.end() - 1;
        }
        TextGrid& grid = table->second;
        grid.labels.emplace_back();  // as given: b = 0.5, not 0.50
        append_value(grid.labels.back(), layout.given[0], given[0]);
        // The cells for one row: every given value after the first, then every row value except
        // cl. This matches the heads built above.
        for (std::size_t k = 1; k < layout.given.size(); ++k) grid.cells.push_back(latex_value(layout.given[k], given[k]));
        for (std::size_t k = 0; k < width; ++k)
            if (k != cl) grid.cells.push_back(latex_value(layout.row[k], rows[r + k]));
    }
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
    // The csv header names the given columns, then the row columns, then the settings, in the same
    // order add_fields writes values.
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
    if (format_ == Format::latex) add_settings_heading(out, layout_.settings, "% ");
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
    } else if (format_ == Format::latex) {
        add_latex_rows(tables_, layout_, given, rows);
    } else {
        for (std::size_t r = 0; r + width <= rows.size(); r += width) {
            // The first record of the array is preceded by a bare newline and every later one by
            // ",\n", so no comma follows the last object.
            if (format_ == Format::json) out += first_ && r == 0 ? "\n" : ",\n";
            add_fields(out, layout_, given, rows.subspan(r, width), format_ == Format::json);
            first_ = false;
        }
    }
}

void IntervalReport::end(std::string& out) {
    // If first_ is still set, no record was written, and the array closes right after its "[".
    if (format_ == Format::json) out += first_ ? "]\n" : "\n]\n";
    // LaTeX tables are written only here, one per level, in the order the levels first appeared.
    // Clearing tables_ keeps a later end from writing them again.
    for (const auto& [cl, grid] : tables_) {
        std::string title = "cl = ";
        append_number(title, cl);
        out += '\n';
        add_latex_grid(out, title + "; rounded half up to 2 decimals", layout_.settings, grid);
    }
    tables_.clear();
}

}  // namespace fctools
