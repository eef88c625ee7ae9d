#pragma once

// One run of a tool: the records answered in order through one report,
// the refused ones reported on standard error, and the exit status that
// says which happened.

#include "tools/interval_report.hpp"
#include "tools/output.hpp"

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fctools {

class AnswerRun {
public:
    AnswerRun(Format format, ReportLayout layout) : report_(format, std::move(layout)) { begin(); }

    // A run whose columns its first record decides (a file's first line):
    // nothing is written until choose_layout, or the first record.
    struct Deferred {};
    AnswerRun(Format format, ReportLayout layout, Deferred) : report_(format, std::move(layout)) {}
    // The layout, while nothing is written yet; then it is fixed.
    void choose_layout(ReportLayout layout) {
        if (!begun_) report_.set_layout(std::move(layout));
        begin();
    }

    Output& output() { return out_; }

    void answer(std::span<const double> given, std::span<const double> rows) {
        begin();
        answered_any_ = true;
        report_.add(out_.text, given, rows);
        out_.flush_when_full();
    }

    void refuse(const std::string& where, const std::string& problem);

    // all_answered or some_refused, once the output is complete.
    int finish();

    // Whether anything was answered or refused, not only skipped.
    bool took_any() const { return answered_any_ || refused_any_; }

private:
    void begin() {
        if (begun_) return;
        begun_ = true;
        report_.begin(out_.text);
    }

    IntervalReport report_;
    Output out_;
    bool begun_ = false;
    bool answered_any_ = false;
    bool refused_any_ = false;
};

// Where a record came from ("argument 3", "line 7") and its texts.
using AnswerTexts = std::function<void(const std::string& where, std::span<const std::string_view> texts)>;

// The arguments at the given places in argv, in groups of names.size();
// a last group cut short is refused by naming what it lacks.
void answer_arguments(AnswerRun& run, char** argv, const std::vector<int>& at,
                      std::span<const char* const> names, const AnswerTexts& answer);

// The pairs at the given places in argv: two arguments, or one that holds
// both as a line of a file does ("1.2,0.5", "-0.8 1.0"). The names and
// the example say what a pair holds in a message, as split_pair_line's do.
struct PairNames {
    const char* first;
    const char* second;
    const char* example;
};
void answer_pair_arguments(AnswerRun& run, char** argv, const std::vector<int>& at, const PairNames& names,
                           const AnswerTexts& answer);

// The standard input for "-", else the file opened for reading; a file
// that cannot be opened ends the run.
int open_input(const char* name);

// Each line of fd, numbered from 1, as one text; a line too long is
// refused by the run. A read that fails ends the run after what was
// answered so far.
void answer_lines(AnswerRun& run, int fd, const char* name, const AnswerTexts& answer);

// The run finished; an input of notes and blank lines only, like no
// arguments, ends it as could_not_run ("no measurements in FILE"), since
// it is most often the wrong file.
int finish_input(AnswerRun& run, const char* name, const char* what);

}  // namespace fctools
