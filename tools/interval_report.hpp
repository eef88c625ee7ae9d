#pragma once

// A tool's output in one of three formats. Each record is the values the
// user gave (x and sigma, n and b, or b alone) and one or more rows of
// results, each row starting with its level. Every number is the shortest
// text that reads back to the same double; a whole column (a count) is
// written as an integer.
//
//   text  the run's settings, one a line, then an aligned block per
//         record, for people: the given values on one line, then the rows
//         under a heading of their names
//   csv   a header of every name (x,sigma,cl,lower,upper) and a row per
//         record and row
//   json  one array of objects with those keys
//   latex a LaTeX table per level, for a paper: a row per record and row,
//         labelled by the first given value, the others rounded half up
//         to 2 decimals; the settings as comments and in the caption

#include "tools/paper_table.hpp"
#include "tools/run_settings.hpp"

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fctools {

enum class Format { text, csv, json, latex };  // latex: fcpoisson --table and --expected

// false for a name that is none of text, csv, json and latex.
bool read_format(std::string_view name, Format& format);

struct Column {
    const char* name;
    bool whole = false;                  // written as an integer
    const char* const* labels = nullptr;  // a coded column: the value k is written as labels[k] (quoted in json)
    bool bare_labels = false;             // the labels are json's own words (true, false), not strings
    const char* latex_head = nullptr;     // its head in a LaTeX table, when not its name: "$-2\\sigma$"
};

struct ReportLayout {
    std::vector<Column> given;  // x, sigma
    std::vector<Column> row;    // cl, lower, upper
    RunSettings settings;       // fix: after the row's columns in csv and json, atop the text
};

class IntervalReport {
public:
    IntervalReport(Format format, ReportLayout layout) : format_(format), layout_(std::move(layout)) {}

    // Before begin only.
    void set_layout(ReportLayout layout) { layout_ = std::move(layout); }

    void begin(std::string& out);
    // given holds one value per given column; rows one value per row
    // column, row after row.
    void add(std::string& out, std::span<const double> given, std::span<const double> rows);
    void end(std::string& out);

private:
    Format format_;
    ReportLayout layout_;
    bool first_ = true;
    // latex: each level's rows, written at the end
    std::vector<std::pair<double, TextGrid>> tables_;
};

}  // namespace fctools
