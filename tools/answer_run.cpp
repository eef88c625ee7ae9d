/*
 * Reads queries from command-line arguments or from the lines of an input and passes each one to
 * an answer callback, labelled "argument N" or "line N". Queries that cannot be read are sent to
 * AnswerRun::refuse. refuse and finish both call begin first. A refusal flushes the output already
 * written, so its message follows the earlier answers, and it marks the run so that finish returns
 * some_refused. For line input, call open_input, then answer_lines, then finish_input.
 */
#include "tools/answer_run.hpp"

#include "tools/decimal_number.hpp"
#include "tools/line_fields.hpp"
#include "tools/line_source.hpp"
#include "tools/tool_exit.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace fctools {

// A message reads as where, then the problem, such as "argument 3: ...". It also sets
// refused_any_, which decides what finish returns.
void AnswerRun::refuse(const std::string& where, const std::string& problem) {
    begin();
    refused_any_ = true;
    out_.flush();  // so that the message stands after the answers before it
    report_problem(where + ": " + problem);
}

// report_.end appends to out_.text before the last flush. The status is all_answered only if
// refuse was never called.
int AnswerRun::finish() {
    begin();
    report_.end(out_.text);
    out_.flush();
    return refused_any_ ? some_refused : all_answered;
}

// at holds indexes into argv, taken in groups of names.size(). With names {n, b} and at {1, 2, 3},
// argv[1] and argv[2] are answered together, then argv[3] alone is refused as "n <argv[3] quoted>
// has no b after it". The label uses the group's first index.
void answer_arguments(AnswerRun& run, char** argv, const std::vector<int>& at,
                      std::span<const char* const> names, const AnswerTexts& answer) {
    const std::size_t group = names.size();
    std::vector<std::string_view> texts(group);
    for (std::size_t i = 0; i < at.size(); i += group) {
        const std::string where = "argument " + std::to_string(at[i]);
        const std::size_t given = std::min(group, at.size() - i);
        if (given < group) {
            std::string problem = std::string(names[given - 1]) + " " + quoted(argv[at[i + given - 1]]) + " has no " +
                                  names[given] + " after it";
            run.refuse(where, problem);
            continue;
        }
        // texts is reused for each group and views argv, so answer sees only this group's
        // arguments.
        for (std::size_t k = 0; k < group; ++k) texts[k] = argv[at[i + k]];
        answer(where, texts);
    }
}

// An argument holding a comma, space or tab, such as "3,0.5", is split as a whole pair. Otherwise
// the next index supplies the second value, so "3" "0.5" also make one pair.
void answer_pair_arguments(AnswerRun& run, char** argv, const std::vector<int>& at, const PairNames& names,
                           const AnswerTexts& answer) {
    for (std::size_t i = 0; i < at.size(); ++i) {
        const std::string where = "argument " + std::to_string(at[i]);
        const std::string_view first = argv[at[i]];
        if (first.find_first_of(", \t") != std::string_view::npos) {
            const PairLine pair = split_pair_line(first, names.first, names.second, names.example);
            if (pair.kind == PairLine::pair) answer(where, std::array{pair.first, pair.second});
            else run.refuse(where, pair.kind == PairLine::refused ? pair.problem : quoted(first) + " holds no values");
            continue;
        }
        // A lone first value with nothing left after it is refused, not paired.
        if (i + 1 == at.size()) {
            run.refuse(where, std::string(names.first) + " " + quoted(first) + " has no " + names.second + " after it");
            continue;
        }
        // The pre-increment consumes the second argument so the loop does not read it again as a
        // first value.
        answer(where, std::array{first, std::string_view(argv[at[++i]])});
    }
}

// "-" means standard input. Any other name is opened read-only with close-on-exec, and a failure
// ends the run through fail with the system's reason.
int open_input(const char* name) {
    const int fd = std::string_view(name) == "-" ? STDIN_FILENO : open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail("cannot open " + std::string(name) + ": " + std::strerror(errno));
    return fd;
}

namespace {

std::string input_name(std::string_view name) { return name == "-" ? "standard input" : std::string(name); }

}  // namespace

// Lines are numbered from 1. Overlong lines are refused, naming longest_line. Others reach answer
// as a one-element span. On a read error, the answers already made are flushed before fail reports
// it.
void answer_lines(AnswerRun& run, int fd, const char* name, const AnswerTexts& answer) {
    LineSource source(fd, [&run] { run.output().flush(); });
    Line line;
    for (long long number = 1; source.next(line); ++number) {
        const std::string where = "line " + std::to_string(number);
        if (line.too_long)
            run.refuse(where, "longer than " + std::to_string(longest_line) + " bytes");
        else
            answer(where, std::span(&line.text, 1));
    }
    if (source.error() != 0) {
        run.output().flush();
        fail("cannot read " + input_name(name) + ": " + std::strerror(source.error()));
    }
}

// finish runs first, so the answers and the report are written. Only then does an input that gave
// no queries end the run with "no <what> in <input>".
int finish_input(AnswerRun& run, const char* name, const char* what) {
    const int status = run.finish();
    if (!run.took_any()) fail(std::string("no ") + what + " in " + input_name(name));
    return status;
}

}  // namespace fctools
