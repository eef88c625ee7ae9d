// What fcpoisson takes and refuses: counts and backgrounds as arguments
// and as lines, the modes and their options; one message per refused
// line or argument, the rest answered; exit status 0, 1 or 2.

#include "fcpoisson_run.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace fcgauss_test;

// One pair given as two arguments, with the text fcpoisson must print for it or, when it is
// answered, the count and background it must read back.
struct PairCase {
    const char* n;
    const char* b;
    const char* message;  // after "fcpoisson: argument 5: "; "" when answered
    // Expected n and b once answered; refused cases leave them 0, and the test never reads them
    // then.
    double want_n, want_b;
};

// Cases that pass mark how n is read: any text naming a whole number in range, whatever its form
// ("30e-1", "1.5e1", "300.000", "-0"). Cases refused mark where that stops, down to digits a
// double rounds away ("2.99999999999999999999999").
const PairCase pair_cases[] = {
    {"3", "3.2", "", 3, 3.2},
    {"3.0", "0", "", 3, 0},
    {"1e3", "-0", "", 1000, 0},
    {"+0", "1e-300", "", 0, 1e-300},
    {"10000000", "10000000", "", 1e7, 1e7},
    {"2.5", "1", "n \"2.5\" is not a whole number from 0 to 10000000", 0, 0},
    {"3.0000000000000000000000001", "3", "n \"3.0000000000000000000000001\" is not a whole number from 0 to 10000000", 0, 0},
    {"2.99999999999999999999999", "3", "n \"2.99999999999999999999999\" is not a whole number from 0 to 10000000", 0, 0},
    {"1e-30", "3", "n \"1e-30\" is not a whole number from 0 to 10000000", 0, 0},
    {"31e-1", "3", "n \"31e-1\" is not a whole number from 0 to 10000000", 0, 0},
    {"30e-1", "3", "", 3, 3},
    {"1.5e1", "3", "", 15, 3},
    {"0.0e5", "3", "", 0, 3},
    {"300.000", "3", "", 300, 3},
    {"-0", "3", "", 0, 3},
    {"-1", "1", "n \"-1\" is not a whole number from 0 to 10000000", 0, 0},
    {"1e30", "1", "n \"1e30\" is not a whole number from 0 to 10000000", 0, 0},
    {"10000001", "1", "n \"10000001\" is not a whole number from 0 to 10000000", 0, 0},
    {"1e400", "1", "n \"1e400\" is not a whole number from 0 to 10000000", 0, 0},
    {"1e-400", "1", "n \"1e-400\" is not a whole number from 0 to 10000000", 0, 0},
    {"three", "1", "n \"three\" is not a number", 0, 0},
    {"nan", "1", "n \"nan\" is not a finite number", 0, 0},
    {"0x10", "1", "n \"0x10\" is not a number", 0, 0},
    {"3", "-1", "b \"-1\" is negative", 0, 0},
    {"3", "-1e-300", "b \"-1e-300\" is negative", 0, 0},
    {"3", "inf", "b \"inf\" is not a finite number", 0, 0},
    {"3", "NaN", "b \"NaN\" is not a finite number", 0, 0},
    {"3", "1.0000001e7", "b \"1.0000001e7\" is above 10000000", 0, 0},
    {"3", "1e308", "b \"1e308\" is above 10000000", 0, 0},
    {"3", "1e999", "b \"1e999\" is out of the range of a double", 0, 0},
    {"3", "3,2", "b \"3,2\" is not a number (a decimal comma? write 3.2)", 0, 0},
};

// Each case stands between two good pairs, which are always answered.
TEST(FcpoissonInput, EachPairAnsweredOrRefusedAlone) {
    for (const PairCase& c : pair_cases) {
        // Arguments 1 to 4 are options and "1" "0.5" are 5 and 6, so c.n is argument 7 and c.b
        // argument 8.
        const Outcome r = run_fcpoisson({"--cl", "90", "--format", "csv", "1", "0.5", c.n, c.b, "2", "1"});
        // An empty message marks a case that must be answered; a non-empty one must be refused.
        const bool refused = *c.message != '\0';
        // A refused pair makes the status 1 but does not stop the run.
        EXPECT_EQ(r.status, refused ? 1 : 0) << c.n << " " << c.b << "\n" << r.err;
        const auto pairs = answered_pairs(r.out);
        // Both good pairs around the case are answered either way, so only the count of answered
        // pairs tells a refusal apart.
        ASSERT_EQ(pairs.size(), refused ? 2u : 3u) << c.n << " " << c.b;
        EXPECT_EQ(pairs.front(), std::make_pair(1.0, 0.5));
        EXPECT_EQ(pairs.back(), std::make_pair(2.0, 1.0));
        if (refused) {
            // A refused b is still reported under argument 7, the number of its pair's first
            // argument, not under 8 where b stands.
            EXPECT_EQ(r.err, std::string("fcpoisson: argument 7: ") + c.message + "\n");
        } else {
            EXPECT_EQ(pairs[1], std::make_pair(c.want_n, c.want_b));
        }
    }
}

// A pair may be one argument, read as a line of a file is; a negative
// first value in it is no option. A comma inside a pair's second value is
// still a decimal comma.
TEST(FcpoissonInput, APairAsOneArgument) {
    // Arguments placed after the four option words, the pairs expected back, and the first line of
    // standard error.
    struct Case {
        std::vector<std::string> args;
        std::vector<std::pair<double, double>> want;
        const char* err;  // standard error's first line, after "fcpoisson: "
    };
    // Pairs given as one argument and as two can be mixed: in {"1", "2", "3,0", "4", "5"} the
    // middle argument holds a whole pair, and the two around it are read as pairs of two
    // arguments.
    const Case cases[] = {
        {{"3,1.5"}, {{3, 1.5}}, ""},
        {{"3 1.5", "2\t0.5"}, {{3, 1.5}, {2, 0.5}}, ""},
        {{"3,0", "1", "2"}, {{3, 0}, {1, 2}}, ""},
        {{"1", "2", "3,0", "4", "5"}, {{1, 2}, {3, 0}, {4, 5}}, ""},
        {{"-0,2"}, {{0, 2}}, ""},
        {{"-1,2"}, {}, "argument 5: n \"-1\" is not a whole number from 0 to 10000000"},
        {{"3,0", "1"}, {{3, 0}}, "argument 6: n \"1\" has no b after it"},
        {{"3", "3,2"}, {}, "argument 5: b \"3,2\" is not a number (a decimal comma? write 3.2)"},
        {{"3,,2"}, {}, "argument 5: n and b are separated by blanks, tabs or one comma"},
        {{"3,2,1"}, {}, "argument 5: 3 values where n and b belong (a decimal comma? write 3 3.2)"},
        {{" "}, {}, "argument 5: \" \" holds no values"},
    };
    // The options take arguments 1 to 4, so the first case argument is argument 5; in {"3", "3,2"}
    // the bad b is still reported as argument 5, where its pair began.
    for (const Case& c : cases) {
        std::vector<std::string> args{"--cl", "90", "--format", "csv"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome r = run_fcpoisson(args);
        // A non-empty err marks a case with a refusal, hence status 1.
        EXPECT_EQ(r.status, *c.err ? 1 : 0) << c.args[0];
        EXPECT_EQ(answered_pairs(r.out), c.want) << c.args[0];
        // Only the first line of standard error is compared, so any lines after it are not
        // checked.
        EXPECT_EQ(lines_of(r.err).empty() ? "" : lines_of(r.err)[0], *c.err ? std::string("fcpoisson: ") + c.err : "");
    }
}

// A B argument of the background modes may be a list as --b takes it,
// answered as its backgrounds given one by one; a bad item refuses its
// argument alone.
TEST(FcpoissonInput, BackgroundModesTakeRangeLists) {
    // Each mode takes backgrounds only, with the mu options it needs placed before them.
    const std::vector<std::vector<std::string>> modes{
        {"--sensitivity"}, {"--coverage", "--mu", "0.5,2"}, {"--coverage", "--mu-max", "3"}, {"--acceptance", "--mu", "1"}};
    for (const auto& mode : modes) {
        std::vector<std::string> listed{"--cl", "90", "--format", "csv"}, one_by_one = listed;
        listed.insert(listed.end(), mode.begin(), mode.end());
        one_by_one.insert(one_by_one.end(), mode.begin(), mode.end());
        // "-0:1:0.5,3" should expand to 0, 0.5, 1 and 3, followed by the plain background 2.
        listed.insert(listed.end(), {"-0:1:0.5,3", "2"});
        // The same five backgrounds written out one by one, the -0 start written as 0.
        one_by_one.insert(one_by_one.end(), {"0", "0.5", "1", "3", "2"});
        const Outcome a = run_fcpoisson(listed), b = run_fcpoisson(one_by_one);
        ASSERT_EQ(a.status, 0) << a.err;
        // Byte-for-byte equal output shows a list item is answered exactly as if given alone.
        EXPECT_EQ(a.out, b.out) << mode[0];
        // Guards against both runs agreeing because they wrote nothing or almost nothing.
        EXPECT_GT(csv_rows(a.out).size(), 4u);
    }
    // Arguments: 1 --sensitivity, 2 and 3 --cl 90, 4 and 5 --format csv, then 6 "1", 7 "0:2,x", 8
    // "3,-1", 9 "4". One bad item refuses its whole argument, so 0, 1 and 2 from argument 7 go
    // unanswered as well.
    const Outcome bad = run_fcpoisson({"--sensitivity", "--cl", "90", "--format", "csv", "1", "0:2,x", "3,-1", "4"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(answered_pairs(bad.out).size(), 2u);
    // The list message for argument 7 names the bad item; for argument 8 it names the value and
    // the list it came from.
    EXPECT_EQ(bad.err,
              "fcpoisson: argument 7: b: \"x\": \"x\" is not a number (a list is A, A:B or A:B:STEP, separated by "
              "commas)\n"
              "fcpoisson: argument 8: b -1 in \"3,-1\" is not a number from 0 to 10000000\n");
}

struct LineCase {
    const char* line;
    const char* message;  // after "fcpoisson: line 2: "; "" when answered or skipped
    // False both for a refused line and for a line skipped without a message.
    bool answered;
};

// Blank lines and '#' notes are skipped in silence. Blanks around one comma, tabs and a trailing
// carriage return are accepted. The "3 3,2" case is refused as three values, with a hint at a
// decimal comma.
const LineCase line_cases[] = {
    {"3 3.2", "", true},
    {"3\t3.2\r", "", true},
    {" 3 , 3.2 ", "", true},
    {"", "", false},
    {"# n b", "", false},
    {"3", "1 value where n and b belong", false},
    {"3 3,2", "3 values where n and b belong (a decimal comma? write 3 3.2)", false},
    {"3 3.2 1", "3 values where n and b belong", false},
    {"3,,3.2", "n and b are separated by blanks, tabs or one comma", false},
    {"2.5 1", "n \"2.5\" is not a whole number from 0 to 10000000", false},
    {"3 -2", "b \"-2\" is negative", false},
};

TEST(FcpoissonInput, EachLineAnsweredSkippedOrRefusedAlone) {
    for (const LineCase& c : line_cases) {
        // The last line "2 1" has no newline after it and must still be answered.
        const Outcome r = run_fcpoisson({"--cl", "90", "--format", "csv", "-f", "-"},
                                        input(std::string("1 0.5\n") + c.line + "\n2 1"));
        const bool refused = *c.message != '\0';
        EXPECT_EQ(r.status, refused ? 1 : 0) << c.line;
        const auto pairs = answered_pairs(r.out);
        // Skipped and refused lines both leave just the two surrounding pairs; an answered line
        // adds a third between them.
        ASSERT_EQ(pairs.size(), c.answered ? 3u : 2u) << c.line;
        if (c.answered) {
            EXPECT_EQ(pairs[1], std::make_pair(3.0, 3.2)) << c.line;
        }
        // A skipped line writes nothing to standard error, so its status stays 0.
        EXPECT_EQ(r.err, refused ? std::string("fcpoisson: line 2: ") + c.message + "\n" : "") << c.line;
    }
}

TEST(FcpoissonInput, ALastCountWithoutItsBackground) {
    // Arguments 5 and 6 form a pair and argument 7 is left alone; that pair is still answered
    // before the refusal.
    const Outcome r = run_fcpoisson({"--cl", "90", "--format", "csv", "1", "0.5", "7"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "fcpoisson: argument 7: n \"7\" has no b after it\n");
    EXPECT_EQ(answered_pairs(r.out).size(), 1u);
}

// In the background-only modes each argument is one background, refused or answered on its own.
TEST(FcpoissonInput, BackgroundsRefusedOneByOne) {
    for (const char* mode : {"--sensitivity", "--coverage"}) {
        // Arguments 7 to 9 are bad in three ways (negative, not finite, above the cap), and the
        // good ones 1 and 0 sit at either end.
        const Outcome r = run_fcpoisson({mode, "--cl", "90", "--format", "csv", "1", "-1", "nan", "2e7", "0"});
        EXPECT_EQ(r.status, 1) << mode;
        EXPECT_EQ(r.err,
                  "fcpoisson: argument 7: b \"-1\" is negative\n"
                  "fcpoisson: argument 8: b \"nan\" is not a finite number\n"
                  "fcpoisson: argument 9: b \"2e7\" is above 10000000\n")
            << mode;
        const auto rows = csv_rows(r.out);
        ASSERT_FALSE(rows.empty()) << mode;
        // Rows are in argument order, so the first comes from b = 1 and the last from b = 0.
        EXPECT_EQ(rows.front()[0], 1) << mode;
        EXPECT_EQ(rows.back()[0], 0) << mode;
    }
}

// An argument list that must end the run before any answer, with the first line of standard error.
struct UsageCase {
    std::vector<std::string> args;
    const char* message;  // the first line on standard error, after "fcpoisson: "
};

// An empty message leaves the wording to another check, so such a case tests only the status, the
// empty output and the "fcpoisson: " prefix. For "0:1000:0.001", 1000 / 0.001 + 1 = 1000001
// values, above the 100001 cap.
const UsageCase usage_cases[] = {
    {{}, "no counts"},
    {{"--sensitivity"}, "no backgrounds"},
    {{"--cl", "0", "3", "1"}, ""},  // the level list's own message
    {{"--format", "xml", "3", "1"}, "--format: \"xml\" is none of text, csv and json"},
    {{"--bogus", "3", "1"}, "unknown option \"--bogus\""},
    {{"--table", "--n", "0:3"}, "--table needs --n and --b"},
    {{"--table", "--n", "0.5", "--b", "1"}, "--n: 0.5 is not a whole number from 0 to 10000000"},
    {{"--table", "--n", "1,2.99999999999999999999", "--b", "1"},
     "--n: \"2.99999999999999999999\" is not a whole number from 0 to 10000000"},
    {{"--table", "--n", "0.99999999999999999999:4", "--b", "1"},
     "--n: \"0.99999999999999999999\" is not a whole number from 0 to 10000000"},
    {{"--table", "--n", "0:4:1.00000000000000000001", "--b", "1"},
     "--n: \"1.00000000000000000001\" is not a whole number from 0 to 10000000"},
    {{"--table", "--n", "0", "--b", "0:1e7:1e-9"}, ""},
    {{"--table", "--n", "0", "--b", "3:1"}, ""},
    {{"--table", "--n", "0", "--b", "-1:1"}, "--b: -1 is not a number from 0 to 10000000"},
    {{"--table", "--n", "0", "--b", "1", "3", "1"}, "--table takes its counts and backgrounds from --n and --b"},
    {{"--n", "0:3", "3", "1"}, "--n and --b belong to --table"},
    {{"--sensitivity", "--coverage", "3"}, "--sensitivity and --coverage given together"},
    {{"--acceptance", "3"}, "--acceptance needs --mu"},
    {{"--coverage", "--mu", "1", "--mu-max", "3", "3"}, "give --mu or --mu-max, not both"},
    {{"--coverage", "--mu", "nan", "3"}, ""},
    {{"--acceptance", "--mu", "0:1000:0.001", "3"}, "--mu: more than 100001 values"},
    {{"--mu", "1", "3", "1"}, "--mu belongs to --coverage and --acceptance"},
    {{"-f", "-", "3", "1"}, "give counts either as arguments or with -f, not both"},
    {{"--sensitivity", "-f", "-"}, "-f gives N B pairs, for intervals only"},
    {{"-f", "/nonexistent/counts"}, "cannot open /nonexistent/counts: No such file or directory"},
    // Every option at most once, whatever its form.
    {{"--cl", "90", "--cl=95", "3", "1"}, "--cl given twice"},
    {{"--cl", "90", "--cl", "90", "3", "1"}, "--cl given twice"},
    {{"--format", "csv", "--format=json", "3", "1"}, "--format given twice"},
    {{"--raw", "--raw", "3", "1"}, "--raw given twice"},
    {{"-f", "-", "-f", "-"}, "-f given twice"},
    {{"--table", "--n", "1", "--n", "2", "--b", "1"}, "--n given twice"},
    {{"--table", "--b=1", "--b=2", "--n", "1"}, "--b given twice"},
    {{"--table", "--table", "--n", "1", "--b", "1"}, "--table given twice"},
    {{"--coverage", "--mu", "1", "--mu", "2", "3"}, "--mu given twice"},
    {{"--coverage", "--mu-max", "1", "--mu-max", "2", "3"}, "--mu-max given twice"},
    {{"--acceptance", "--raw", "--mu", "1", "3"}, "--raw changes upper ends, and --acceptance has none"},
    {{"--layout", "wide", "--table", "--n", "1", "--b", "1"}, "--layout belongs to --table --format csv"},
    {{"--layout", "wide", "--format", "csv", "3", "1"}, "--layout belongs to --table --format csv"},
    {{"--layout", "tall", "--table", "--format", "csv", "--n", "1", "--b", "1"},
     "--layout: \"tall\" is neither long nor wide"},
    {{"--format", "latex", "3", "1"}, "--format latex belongs to --table and --expected"},
    {{"--format", "latex", "--sensitivity", "3"}, "--format latex belongs to --table and --expected"},
    // A level no double holds is too close to 0, or no level.
    {{"--cl", "4.9e-324%", "3", "1"}, "--cl: \"4.9e-324%\" is too close to 0 for a double"},
    {{"--cl", "1e-400", "3", "1"}, "--cl: \"1e-400\" is too close to 0 for a double"},
    {{"--cl", "1e-400%", "3", "1"}, "--cl: \"1e-400%\" is too close to 0 for a double"},
    {{"--cl", "1e400", "3", "1"}, "--cl: \"1e400\" is not strictly between 0 and 100 %"},
    {{"--cl", "-1e400%", "3", "1"}, "--cl: \"-1e400%\" is not strictly between 0 and 100 %"},
};

TEST(FcpoissonInput, UsageErrorsEndTheRunBeforeAnyAnswer) {
    for (const UsageCase& c : usage_cases) {
        const Outcome r = run_fcpoisson(c.args);
        // Status 2 sets usage errors apart from refused pairs or lines, which give 1.
        EXPECT_EQ(r.status, 2) << c.message;
        // Nothing is written to standard output, not even a header.
        EXPECT_EQ(r.out, "") << c.message;
        // rfind from position 0 tests that err starts with the prefix.
        ASSERT_EQ(r.err.rfind("fcpoisson: ", 0), 0u) << r.err;
        if (*c.message) {
            EXPECT_EQ(lines_of(r.err).front(), std::string("fcpoisson: ") + c.message);
        }
    }
}

// -0 is 0 wherever fcpoisson writes it back.
TEST(FcpoissonInput, MinusZeroIsWrittenAsZero) {
    // Each mode is given -0 wherever it takes a value, including as a range start and a range
    // item.
    const std::vector<std::vector<std::string>> runs{
        {"--acceptance", "--mu", "-0,-0:1", "-0"},
        {"--coverage", "--mu", "-0", "-0"},
        {"--coverage", "--mu-max", "-0", "-0"},
        {"--sensitivity", "-0"},
        {"--table", "--n", "-0", "--b", "-0,-0:1"},
        {"-0", "-0"},
    };
    for (const auto& run : runs)
        for (const char* format : {"csv", "text"}) {
            std::vector<std::string> args{"--cl", "90", "--format", format};
            args.insert(args.end(), run.begin(), run.end());
            const Outcome r = run_fcpoisson(args);
            ASSERT_EQ(r.status, 0) << r.err;
            // A "-0" anywhere in the output, even inside a longer number, fails the run.
            EXPECT_EQ(r.out.find("-0"), std::string::npos) << r.out;
            // A '0' in the output shows the zero was written, not dropped.
            EXPECT_NE(r.out.find('0'), std::string::npos) << r.out;
        }
}

// Range items step in decimal: 0:1:0.1 holds 0.3, not 0.1 + 0.1 + 0.1,
// and ends on 1 itself.
TEST(FcpoissonInput, RangesStepInDecimal) {
    // The single count keeps the row order equal to the order of --b's values.
    const Outcome r = run_fcpoisson({"--table", "--format", "csv", "--cl", "90", "--n", "2", "--b", "0:1:0.1,2.5"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Eleven values from 0 to 1 in steps of 0.1, then the list's second item, 2.5; the csv header
    // adds one more line.
    const std::vector<std::string> want{"0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1", "2.5"};
    const auto lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), want.size() + 1);
    // Each row should start "n,b,cl," with the level 90 written as 0.9.
    for (std::size_t k = 0; k < want.size(); ++k)
        EXPECT_EQ(lines[k + 1].rfind("2," + want[k] + ",0.9,", 0), 0u) << lines[k + 1];
}

// A range ends at its end, however close a step comes to it.
TEST(FcpoissonInput, RangesNeverGoPastTheirEnd) {
    struct Case {
        const char* n;
        const char* b;
        std::vector<std::pair<double, double>> want;
    };
    // With no step the step is 1, so "0:2.99999999999" gives 0, 1, 2. An end just short of a step
    // leaves that step out, while "0:0.3:0.1" includes 0.3 itself. "1:1.0000000000001:0.1" gives 1
    // alone, since 1.1 lies past the end.
    const Case cases[] = {
        {"0:2.99999999999", "1", {{0, 1}, {1, 1}, {2, 1}}},
        {"0:9.99999999999:3", "1", {{0, 1}, {3, 1}, {6, 1}, {9, 1}}},
        {"2", "0:0.2999999999999:0.1", {{2, 0}, {2, 0.1}, {2, 0.2}}},
        {"2", "0.7:0.9999999999999:0.1", {{2, 0.7}, {2, 0.8}, {2, 0.9}}},
        {"2", "0:0.3:0.1", {{2, 0}, {2, 0.1}, {2, 0.2}, {2, 0.3}}},
        {"2", "1:1.0000000000001:0.1", {{2, 1}}},
    };
    for (const Case& c : cases) {
        const Outcome r = run_fcpoisson({"--table", "--format", "csv", "--cl", "90", "--n", c.n, "--b", c.b});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(answered_pairs(r.out), c.want) << c.n << " " << c.b;
    }
    // Steps of 0.5 up to just under 1 give 0 and 0.5: two rows for the one background.
    const Outcome mu = run_fcpoisson({"--acceptance", "--format", "csv", "--cl", "90", "--mu", "0:0.9999999999999:0.5", "1"});
    ASSERT_EQ(mu.status, 0) << mu.err;
    EXPECT_EQ(csv_rows(mu.out).size(), 2u) << mu.out;
}

TEST(FcpoissonInput, HelpStatesTheConventions) {
    const Outcome r = run_fcpoisson({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // Checks only that these texts appear somewhere in the help, not where.
    for (const char* words : {"Poisson(mu + b)", "R(n) = P(n | mu + b) / P(n | max(0, n - b) + b)",
                              "[b, b + 1]", "--raw", "--table --cl 90 --n 0:20 --b 0:5:0.5,6:15"})
        EXPECT_NE(r.out.find(words), std::string::npos) << words;
}

TEST(FcpoissonInput, FormatsShareTheWriter) {
    // Two pairs at one level give two objects between the bracket lines.
    const Outcome json = run_fcpoisson({"--format", "json", "--cl", "90", "0", "0", "1", "2.5"});
    ASSERT_EQ(json.status, 0);
    const auto lines = lines_of(json.out);
    ASSERT_EQ(lines.size(), 4u) << json.out;
    EXPECT_EQ(lines[0], "[");
    EXPECT_EQ(lines[1].rfind("{\"n\":0,\"b\":0,\"cl\":0.9,\"lower\":0,\"upper\":", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("{\"n\":1,\"b\":2.5,\"cl\":0.9,\"lower\":", 0), 0u) << lines[2];
    // Every object but the last ends with a comma.
    EXPECT_TRUE(lines[1].ends_with(",\"fix\":true},")) << lines[1];
    EXPECT_TRUE(lines[2].ends_with(",\"fix\":true}")) << lines[2];
    EXPECT_EQ(lines[3], "]");
    // Text is the default format; two levels give two rows in the one block.
    const Outcome text = run_fcpoisson({"--cl", "90,95", "3", "3.2"});
    ASSERT_EQ(text.status, 0);
    const auto block = lines_of(text.out);
    // A line on upper ends, an empty line, the n and b heading, the column heads, and one row per
    // level.
    ASSERT_EQ(block.size(), 6u);
    EXPECT_EQ(block[0], "upper ends: fixed as published (--raw gives them raw)");
    EXPECT_EQ(block[1], "");
    EXPECT_EQ(block[2], "n = 3, b = 3.2");
    EXPECT_EQ(block[3], "  cl                       lower                     upper");
    // The level is padded to the start of the lower column, 27 characters in.
    EXPECT_EQ(block[4].substr(0, 27), "  0.9                      ");
}

// Every output but the acceptance sets, which have no upper end, says
// whether the upper ends are fixed: once atop text, in every csv row and
// json object.
TEST(FcpoissonInput, EveryOutputSaysWhetherUpperEndsAreFixed) {
    const std::vector<std::vector<std::string>> runs{
        {"1", "2"}, {"--sensitivity", "2"}, {"--coverage", "--mu", "0.5,1", "2"}, {"--coverage", "2"},
        {"--table", "--n", "0:1", "--b", "0,2"}};
    // Every mode except --acceptance is run both with and without --raw.
    for (const auto& run : runs)
        for (const bool raw : {false, true}) {
            std::vector<std::string> base{"--cl", "90"};
            if (raw) base.push_back("--raw");
            base.insert(base.end(), run.begin(), run.end());
            // The word every csv row and json object must end its fix field with.
            const char* word = raw ? "false" : "true";
            std::vector<std::string> args = base;
            const Outcome text = run_fcpoisson(args);
            ASSERT_EQ(text.status, 0) << text.err;
            EXPECT_EQ(lines_of(text.out).front(), raw ? "upper ends: raw, not fixed (--raw)"
                                                      : "upper ends: fixed as published (--raw gives them raw)");
            // The format goes at the front, so args[1] holds the format name and can be switched
            // in place.
            args.insert(args.begin(), {"--format", "csv"});
            const auto csv = lines_of(run_fcpoisson(args).out);
            ASSERT_GT(csv.size(), 1u);
            EXPECT_TRUE(csv[0].ends_with(",fix")) << csv[0];
            for (std::size_t k = 1; k < csv.size(); ++k) EXPECT_TRUE(csv[k].ends_with(std::string(",") + word)) << csv[k];
            args[1] = "json";
            const auto json = lines_of(run_fcpoisson(args).out);
            ASSERT_GT(json.size(), 2u);
            // The first and last json lines are the array brackets, so only the lines between are
            // checked.
            for (std::size_t k = 1; k + 1 < json.size(); ++k)
                EXPECT_NE(json[k].find(std::string(",\"fix\":") + word + "}"), std::string::npos) << json[k];
        }
}

// Output that cannot be written ends the run with status 2 and a message.
TEST(FcpoissonInput, FullOrClosedOutput) {
    // Writes to /dev/full fail, so the run must report it even though the answers were computed.
    const Outcome full = run_fcpoisson({"--cl", "90", "3", "1"}, output_to("/dev/full"));
    EXPECT_EQ(full.status, 2);
    EXPECT_NE(full.err.find("fcpoisson: cannot write the results:"), std::string::npos) << full.err;
    const Outcome closed = run_fcpoisson({"--table", "--cl", "90", "--n", "0:2", "--b", "1"}, closed_output());
    EXPECT_EQ(closed.status, 2);
    EXPECT_NE(closed.err.find("fcpoisson: cannot write the results:"), std::string::npos) << closed.err;
}

}  // namespace

namespace {

using namespace fcgauss_test;

// As in fcgauss: input of notes and blank lines only is most often the
// wrong file; the output is still whole, the status 2.
TEST(FcpoissonInput, InputWithNoCountsIsAnError) {
    // Input of a note, an empty line and a line of blanks with a carriage return holds no pair.
    const Outcome r = run_fcpoisson({"--format", "csv", "-f", "-"}, input("# n b\n\n  \r\n"));
    EXPECT_EQ(r.status, 2);
    // The csv header is still written before the run ends with status 2.
    EXPECT_EQ(r.out, "n,b,cl,lower,upper,fix\n");
    EXPECT_EQ(r.err, "fcpoisson: no counts in standard input\n");
    // A line that is refused still counts as given counts: the status is 1, the refusal status,
    // not 2.
    const Outcome refused = run_fcpoisson({"--format", "csv", "-f", "-"}, input("# n b\n2.5 1\n"));
    EXPECT_EQ(refused.status, 1);
}

}  // namespace
