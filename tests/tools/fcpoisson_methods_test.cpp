// fcpoisson --method and --expected, run as a script runs them: each
// method's numbers read back to the model's own doubles, side by side in
// every format, and every misuse refused.

#include "fcpoisson_run.hpp"
#include "model/limits/expected_limits.hpp"
#include "model/limits/limit_method.hpp"
#include "model/poisson/poisson.hpp"
#include "tools/paper_table.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace fcgauss_test;
using fc::Method;

// Maps a method column's text back to fc::Method so each row can be recomputed by the model. Any
// name other than fc, rw or cls is expected to be "bayes", so an unknown name fails the test but
// still returns Method::bayes.
Method method_named(const std::string& name) {
    if (name == "fc") return Method::fc;
    if (name == "rw") return Method::rw;
    if (name == "cls") return Method::cls;
    EXPECT_EQ(name, "bayes");
    return Method::bayes;
}

// Each row is compared by exact double equality with fc::method_interval, so the csv must print
// enough digits to read every double back unchanged.
TEST(FcpoissonMethods, SideBySideInCsvAreTheModelsDoubles) {
    const Outcome r =
        run_fcpoisson({"--method", "fc,rw,cls,bayes", "--cl", "90,0.6827", "--format", "csv", "2", "3", "0", "0", "9", "4.5"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = lines_of(r.out);
    // One header plus 3 pairs × 2 levels × 4 methods gives 25 lines.
    ASSERT_EQ(lines.size(), 1u + 3 * 2 * 4);
    EXPECT_EQ(lines[0], "n,b,cl,method,lower,upper,fix");
    const char* order[] = {"fc", "rw", "cls", "bayes"};
    for (std::size_t i = 1; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        const auto f = fields(lines[i]);
        ASSERT_EQ(f.size(), 7u);
        // For each pair and level the methods repeat in the order listed, so row i carries
        // order[(i - 1) % 4]; row 6 gives (6 - 1) % 4 = 1, which is "rw".
        EXPECT_EQ(f[3], order[(i - 1) % 4]);
        EXPECT_EQ(f[6], f[3] == "fc" ? "true" : "false") << "only Feldman-Cousins's upper ends are fixed";
        // The row's own n, b and cl fields rebuild the model call, so the check does not depend on
        // which pair or level was written first. n is read as a double and narrowed to the count
        // type.
        const fc::Interval want = fc::method_interval(method_named(f[3]), static_cast<std::int64_t>(number(f[0])),
                                                      number(f[1]), fc::level_with_content(number(f[2])));
        EXPECT_EQ(number(f[4]), want.lower);
        EXPECT_EQ(number(f[5]), want.upper);
        // CLs and Bayes must print the lower end as the text "0", not merely as a number equal to
        // zero.
        if (f[3] == "cls" || f[3] == "bayes") {
            EXPECT_EQ(f[4], "0");
        }
    }
}

// Without --method the output is Feldman-Cousins's as before: no method
// column, the same numbers as --method fc's rows.
TEST(FcpoissonMethods, DefaultIsFeldmanCousinsUnchanged) {
    // The same pairs (2, 3) and (6, 3) at 90 are run once plain and once with fc and cls listed.
    const Outcome plain = run_fcpoisson({"--cl", "90", "--format", "csv", "2", "3", "6", "3"});
    const Outcome listed = run_fcpoisson({"--method", "fc,cls", "--cl", "90", "--format", "csv", "2", "3", "6", "3"});
    ASSERT_EQ(plain.status, 0);
    ASSERT_EQ(listed.status, 0);
    const auto plain_lines = lines_of(plain.out), lines = lines_of(listed.out);
    ASSERT_EQ(plain_lines.size(), 3u);
    // One header plus 2 pairs × 2 methods. Because cls follows fc, fc's row for pair k sits at 1 +
    // 2k.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(plain_lines[0], "n,b,cl,lower,upper,fix");
    for (int k = 0; k < 2; ++k) {
        const auto f = fields(plain_lines[1 + k]);
        const fc::Interval want = fc::poisson_interval(static_cast<std::int64_t>(number(f[0])), number(f[1]),
                                                       fc::level_with_content(0.9));
        EXPECT_EQ(number(f[3]), want.lower);
        EXPECT_EQ(number(f[4]), want.upper);
        // the --method fc row: the same texts with the method between
        auto g = fields(lines[1 + 2 * k]);
        ASSERT_EQ(g.size(), 7u);
        EXPECT_EQ(g[3], "fc");
        // Removing the method field from the fc row must leave the plain row's fields text for
        // text, so listing a method changes no digit.
        g.erase(g.begin() + 3);
        EXPECT_EQ(g, f);
    }
}

TEST(FcpoissonMethods, JsonAndTextNameTheMethod) {
    // n = 0 and b = 0 with CLs at 95%. The lower end must be the text 0; the upper is compared
    // within 1e-12, since the test writes out only 16 significant digits of it.
    const Outcome json = run_fcpoisson({"--method", "cls", "--cl", "95", "--format", "json", "0", "0"});
    ASSERT_EQ(json.status, 0) << json.err;
    const std::string head = "[\n{\"n\":0,\"b\":0,\"cl\":0.95,\"method\":\"cls\",\"lower\":0,\"upper\":";
    ASSERT_EQ(json.out.substr(0, head.size()), head);
    EXPECT_NEAR(number(json.out.substr(head.size())), 2.995732273553991, 1e-12);
    // The closing "}\n]\n" shows the json is a single array, with the last object's brace on the
    // line before the bracket.
    EXPECT_EQ(json.out.substr(json.out.size() - 4), "}\n]\n");
    // Text output is used because no --format is given. The methods are listed as rw,fc for n = 0,
    // b = 3.
    const Outcome text = run_fcpoisson({"--method", "rw,fc", "--cl", "90", "0", "3"});
    ASSERT_EQ(text.status, 0) << text.err;
    const auto lines = lines_of(text.out);
    ASSERT_EQ(lines.size(), 6u) << text.out;
    EXPECT_EQ(lines[0], "fc upper ends: fixed as published (--raw gives them raw); rw, cls and bayes have no fix");
    EXPECT_EQ(lines[2], "n = 0, b = 3");
    // fields splits on commas, so a single field shows that a text line has no comma-separated
    // columns.
    EXPECT_EQ(fields(lines[4]).size(), 1u);
    EXPECT_NE(lines[4].find("rw"), std::string::npos);
    EXPECT_NE(lines[5].find("fc"), std::string::npos);
    // fc's text line carries the same upper end that the table test's csv shows for n = 0, b = 3
    // at 90%.
    EXPECT_NE(lines[5].find("1.078274105528933"), std::string::npos);
}

TEST(FcpoissonMethods, ExpectedLimitsAreTheModels) {
    // --expected takes background values only, here 0, 3 and 100, each with three methods.
    const Outcome r = run_fcpoisson({"--expected", "--method", "rw,cls,bayes", "--cl", "90", "--format", "csv", "0", "3", "100"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 1u + 3 * 3);
    EXPECT_EQ(lines[0], "b,cl,method,mean,minus2,minus1,median,plus1,plus2");
    for (std::size_t i = 1; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        const auto f = fields(lines[i]);
        ASSERT_EQ(f.size(), 9u);
        // Each row's b and method fields rebuild fc::poisson_expected. Its six band columns, mean
        // through plus2, must equal the model's doubles in that order.
        const fc::ExpectedLimits e = fc::poisson_expected(number(f[0]), fc::level_with_content(0.9), method_named(f[2]));
        const double want[] = {e.mean, e.minus2, e.minus1, e.median, e.plus1, e.plus2};
        for (int k = 0; k < 6; ++k) EXPECT_EQ(number(f[3 + k]), want[k]) << k;
    }
    // Feldman-Cousins's (the default method) with its fix, raw on request
    const Outcome fc_run = run_fcpoisson({"--expected", "--raw", "--cl", "90", "--format", "csv", "3"});
    ASSERT_EQ(fc_run.status, 0) << fc_run.err;
    const auto fc_lines = lines_of(fc_run.out);
    ASSERT_EQ(fc_lines.size(), 2u);
    EXPECT_EQ(fc_lines[0], "b,cl,method,mean,minus2,minus1,median,plus1,plus2,fix");
    const auto f = fields(fc_lines[1]);
    EXPECT_EQ(f[2], "fc");
    EXPECT_EQ(f[9], "false");
    // fc's mean equals fc::poisson_sensitivity with UpperEnd::raw, which ties --raw to the raw
    // ends.
    EXPECT_EQ(number(f[3]), fc::poisson_sensitivity(3, fc::level_with_content(0.9), fc::UpperEnd::raw));
}

// The cells of a LaTeX or text table, split from their row: the label,
// then each cell's text.
std::vector<std::string> latex_cells(const std::string& row) {
    std::vector<std::string> cells;
    // This drops a trailing " \\" row end. When it is absent, rfind returns npos and substr(0,
    // npos) keeps the whole row.
    std::string rest = row.substr(0, row.rfind(" \\\\"));
    // The loop splits on " & " from the left, and the remainder after the last separator becomes
    // the final cell. For example, "0 & 0.00, 1.08 & 0.00, 2.30 \\" gives "0", "0.00, 1.08" and
    // "0.00, 2.30".
    for (std::size_t at; (at = rest.find(" & ")) != std::string::npos; rest = rest.substr(at + 3))
        cells.push_back(rest.substr(0, at));
    cells.push_back(rest);
    return cells;
}

// --table --method: a table per level and b, a column per method, each
// cell the model's ends at 2 decimals; in LaTeX, with its caption.
TEST(FcpoissonMethods, TableOfMethodsHasAColumnPerMethod) {
    // n runs from 0 to 4 and b takes 0.5 and 3, so there are two tables at the one level, each
    // with five rows.
    const Outcome r = run_fcpoisson(
        {"--table", "--method", "fc,rw,cls,bayes", "--cl", "90", "--n", "0:4", "--b", "0.5,3", "--format", "latex"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = lines_of(r.out);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "\\end{table}"), 2) << r.out;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "$n_0$ & fc & rw & cls & bayes \\\\"), 2) << r.out;
    // The caption of the b = 3 table must also say which methods have no fix.
    const auto caption = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("\\caption{cl = 0.9, b = 3;"); });
    ASSERT_NE(caption, lines.end()) << r.out;
    EXPECT_NE(caption->find("rw, cls and bayes have no fix"), std::string::npos) << *caption;
    std::size_t checked = 0;
    double b = 0;
    for (const std::string& line : lines) {
        // A "% cl = 0.9, b = " comment precedes each table's rows. substr(16) skips exactly that
        // prefix, so the rows that follow are recomputed with their own background.
        if (line.starts_with("% cl = 0.9, b = ")) b = number(line.substr(16));
        // Only data rows begin with a digit, their n. Headings, captions and LaTeX commands are
        // skipped.
        if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[0]))) continue;
        const auto cells = latex_cells(line);
        ASSERT_EQ(cells.size(), 5u) << line;
        const std::int64_t n = std::stoll(cells[0]);
        const Method methods[] = {Method::fc, Method::rw, Method::cls, Method::bayes};
        for (int k = 0; k < 4; ++k) {
            const fc::Interval want = fc::method_interval(methods[k], n, b, fc::level_with_content(0.9));
            // A cell is "lower, upper" with both ends passed through fctools::two_decimals, so it
            // matches the model only as far as two decimals show.
            EXPECT_EQ(cells[1 + k], fctools::two_decimals(want.lower) + ", " + fctools::two_decimals(want.upper)) << line;
        }
        ++checked;
    }
    // 5 counts × 2 backgrounds give 10 data rows.
    EXPECT_EQ(checked, 10u);
    // the text table the same cells, aligned; csv and json a row per method
    const Outcome text = run_fcpoisson({"--table", "--method", "fc,cls", "--cl", "90", "--n", "0", "--b", "3"});
    ASSERT_EQ(text.status, 0) << text.err;
    // The text table pads its columns so that cells line up under the "n0" heading.
    EXPECT_NE(text.out.find("n0   fc           cls\n0    0.00, 1.08   0.00, 2.30\n"), std::string::npos) << text.out;
    const Outcome csv =
        run_fcpoisson({"--table", "--method", "fc,cls", "--cl", "90", "--n", "0", "--b", "3", "--format", "csv"});
    // In csv, --table --method writes one row per method with full doubles, the same layout as an
    // interval csv.
    EXPECT_EQ(lines_of(csv.out), (std::vector<std::string>{"n,b,cl,method,lower,upper,fix", "0,3,0.9,fc,0,1.078274105528933,true",
                                                          "0,3,0.9,cls,0,2.302585092994046,false"}));
}

// --expected --format latex: a table per level, a row per background and
// method with the band's edges, the model's values at 2 decimals.
TEST(FcpoissonMethods, ExpectedLimitsInLatexHaveTheBandPerRow) {
    const Outcome r =
        run_fcpoisson({"--expected", "--method", "fc,cls", "--cl", "90,95", "--format", "latex", "0.5", "3"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = lines_of(r.out);
    // There is one header row per level, so the count must be 2.
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "b & method & mean & $-2\\sigma$ & $-1\\sigma$ & median & $+1\\sigma$ & $+2\\sigma$ & fix \\\\"),
              2)
        << r.out;
    double cl = 0;
    std::size_t checked = 0;
    for (const std::string& line : lines) {
        // "% cl = " is seven characters long. The level read there applies to every row until the
        // next table's comment.
        if (line.starts_with("% cl = ")) cl = number(line.substr(7));
        if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[0]))) continue;
        const auto cells = latex_cells(line);
        ASSERT_EQ(cells.size(), 9u) << line;
        const Method method = method_named(cells[1]);
        const fc::ExpectedLimits e = fc::poisson_expected(number(cells[0]), fc::level_with_content(cl), method);
        const double want[] = {e.mean, e.minus2, e.minus1, e.median, e.plus1, e.plus2};
        for (int k = 0; k < 6; ++k) EXPECT_EQ(cells[2 + k], fctools::two_decimals(want[k])) << line;
        // The ninth cell is the fix flag, which is true only for fc.
        EXPECT_EQ(cells[8], method == Method::fc ? "true" : "false");
        ++checked;
    }
    // 2 levels × 2 backgrounds × 2 methods give 8 rows.
    EXPECT_EQ(checked, 2u * 2u * 2u);
    // a background refused is said so, the others written
    const Outcome partial = run_fcpoisson({"--expected", "--method", "rw", "--cl", "90", "--format", "latex", "3", "200000"});
    EXPECT_EQ(partial.status, 1);
    EXPECT_NE(partial.out.find("\n3 & rw & "), std::string::npos) << partial.out;
}

TEST(FcpoissonMethods, CoverageOfAMethod) {
    const Outcome r = run_fcpoisson({"--coverage", "--method", "bayes,rw", "--cl", "90", "--mu", "0.5,2", "--format", "csv", "3"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "b,cl,method,mu,coverage");
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto f = fields(lines[i]);
        const Method method = method_named(f[2]);
        const auto level = fc::level_with_content(0.9);
        // The coverage is built over b = 3 from the row's method interval for each count, then
        // read at the row's mu. It must equal the tool's double exactly.
        const fc::PoissonCoverage coverage(3, 2, [&](std::int64_t n) { return fc::method_interval(method, n, 3, level); });
        EXPECT_EQ(number(f[4]), coverage.at(number(f[3]))) << lines[i];
    }
}

// Each case gives the expected exit status and a fragment that stderr must contain. Here 2 goes
// with misused options, and 1 goes with values refused while running.
TEST(FcpoissonMethods, MisuseIsRefused) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {{"--method", "fc,xyz", "1", "1"}, 2, "\"xyz\" is none of fc, rw, cls and bayes"},
        {{"--method", "cls,cls", "1", "1"}, 2, "\"cls\" given twice"},
        {{"--method", "", "1", "1"}, 2, "is none of"},
        {{"--method", "rw,cls", "--raw", "1", "1"}, 2, "--raw"},
        {{"--method", "rw", "--table", "--format", "csv", "--layout", "wide", "--n", "1", "--b", "1"}, 2,
         "--layout wide has a column per b"},
        {{"--method", "rw", "--sensitivity", "1"}, 2, "--method belongs to"},
        {{"--method", "rw", "--acceptance", "--mu", "1", "1"}, 2, "--method belongs to"},
        {{"--method", "rw", "--method", "fc", "1", "1"}, 2, "--method"},
        {{"--expected", "--method", "rw", "--cl", "90", "3", "200000"}, 1, "argument 7: Roe-Woodroofe expected limits"},
        {{"--expected", "-1"}, 1, "argument 2"},
    };
    for (const Case& c : cases) {
        const Outcome r = run_fcpoisson(c.args);
        // The first two arguments are printed so that a failing case can be told apart from the
        // others.
        EXPECT_EQ(r.status, c.status) << c.args[0] << " " << c.args[1];
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.says << " in: " << r.err;
    }
    // the background that could be answered was
    const Outcome partial = run_fcpoisson({"--expected", "--method", "rw", "--cl", "90", "--format", "csv", "3", "200000"});
    EXPECT_EQ(lines_of(partial.out).size(), 2u) << partial.out;
}

}  // namespace
