// fcpoisson's answers: the paper's published values through the table and
// through csv, the cells where the exact value differs from the print,
// and every number it writes read back to the model's own double.

#include "fcpoisson_run.hpp"
#include "model/poisson/poisson.hpp"
#include "tools/decimal_number.hpp"
#include "tools/paper_table.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace fcgauss_test;

// The cells of a paper-style table, row by row, as "lower, upper" texts:
// the lines after the settings, a blank line, the title and the heads.
std::vector<std::vector<std::string>> table_cells(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    const auto lines = lines_of(text);
    for (std::size_t i = 4; i < lines.size(); ++i) {
        std::vector<std::string> cells;
        std::istringstream words(lines[i]);
        std::string n, lower, upper;
        words >> n;
        while (words >> lower >> upper) cells.push_back(lower + " " + upper);
        rows.push_back(cells);
    }
    return rows;
}

// Table IV, 90 %: the published b = 0 and b = 3 columns.
TEST(FcpoissonValues, PaperTableFromOneCommand) {
    const Outcome r = run_fcpoisson({"--table", "--cl", "90", "--n", "0:20", "--b", "0:5:0.5,6:15"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 25u) << r.out;
    EXPECT_EQ(lines[0], "upper ends: fixed as published (--raw gives them raw)");
    EXPECT_EQ(lines[3].substr(0, 6), "n0 \\ b");
    std::istringstream heads(lines[3].substr(6));
    std::vector<std::string> bs;
    for (std::string b; heads >> b;) bs.push_back(b);
    const std::vector<std::string> want_bs{"0", "0.5", "1", "1.5", "2", "2.5", "3", "3.5", "4", "4.5", "5",
                                           "6", "7", "8", "9", "10", "11", "12", "13", "14", "15"};
    EXPECT_EQ(bs, want_bs);

    const auto rows = table_cells(r.out);
    ASSERT_EQ(rows.size(), 21u);
    for (const auto& row : rows) ASSERT_EQ(row.size(), 21u);
    const char* b0[][2] = {{"0.00,", "2.44"}, {"0.11,", "4.36"}, {"0.53,", "5.91"}, {"1.10,", "7.42"}};
    for (int n = 0; n < 4; ++n) EXPECT_EQ(rows[n][0], std::string(b0[n][0]) + " " + b0[n][1]) << "n0 = " << n;
    const char* lower3[] = {"0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.15", "0.89",
                            "1.51", "1.88", "2.63", "3.04", "4.01", "4.42", "5.50"};
    const char* upper3[] = {"1.08", "1.88", "3.04", "4.42", "5.60", "6.99", "8.47", "9.53",
                            "10.99", "12.30", "13.50", "14.81", "16.00", "17.05", "18.50"};
    for (int n = 0; n <= 14; ++n)
        EXPECT_EQ(rows[n][6], std::string(lower3[n]) + ", " + upper3[n]) << "b = 3, n0 = " << n;
}

struct Published {
    std::int64_t n;
    double b;
    const char* cl;
    const char* lower;
    const char* upper;
};

// The paper's published values and the exact ones that differ from a
// print or need the exact supremum over b'.
const Published published[] = {
    {0, 0, "0.6827", "0.00", "1.29"},
    {0, 0, "0.9", "0.00", "2.44"},
    {3, 0, "0.9", "1.10", "7.42"},
    {14, 3, "0.9", "5.50", "18.50"},
    {0, 2.5, "0.95", "0.00", "1.78"},  // a grid of b' in steps of 0.01 gives 1.77
};

TEST(FcpoissonValues, PublishedValuesThroughCsv) {
    for (const Published& p : published) {
        std::string b;
        fctools::append_number(b, p.b);
        const Outcome r = run_fcpoisson({"--format", "csv", "--cl", p.cl, std::to_string(p.n), b});
        ASSERT_EQ(r.status, 0) << r.err;
        const auto rows = csv_rows(r.out);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(fctools::two_decimals(rows[0][3]), p.lower) << p.n << " " << p.b << " " << p.cl;
        EXPECT_EQ(fctools::two_decimals(rows[0][4]), p.upper) << p.n << " " << p.b << " " << p.cl;
    }
}

// Where the paper's resolution missed an island the exact value stands:
// 90 %, b = 2, n0 = 0 is 1.2652, printed 1.26. Raw, 95 %, b = 7, n0 = 2
// ends on the second stretch of accepted mu, not the first (1.769).
TEST(FcpoissonValues, ExactValuesWhereScansGoWrong) {
    const Outcome fixed = run_fcpoisson({"--format", "csv", "--cl", "90", "0", "2"});
    ASSERT_EQ(fixed.status, 0);
    EXPECT_NEAR(csv_rows(fixed.out)[0][4], 1.2652, 5e-5);
    const Outcome raw = run_fcpoisson({"--format", "csv", "--cl", "95", "--raw", "2", "7"});
    ASSERT_EQ(raw.status, 0);
    EXPECT_NEAR(csv_rows(raw.out)[0][4], 2.115, 5e-4);
    // n = b = 40: a scan that stops at its default end says 0.
    const Outcome forty = run_fcpoisson({"--format", "csv", "--cl", "90", "40", "40"});
    ASSERT_EQ(forty.status, 0);
    EXPECT_GT(csv_rows(forty.out)[0][4], 10);
}

// The fix's purpose: with it, more background never gives a larger upper
// limit; without it, the raw upper end jumps up as b rises. Where the
// fixed end stays on one island's peak it is the same value computed
// anew, equal to within the ends' accuracy, 1e-9 max(1, end) each.
TEST(FcpoissonValues, FixedUpperEndsNeverRiseWithTheBackground) {
    for (const char* cl : {"68.27", "90", "95", "99"})
        for (const char* upper : {"fixed", "raw"}) {
            std::vector<std::string> args{"--table", "--format", "csv", "--cl", cl, "--n", "0:8", "--b", "0:15:0.01"};
            if (std::string(upper) == "raw") args.push_back("--raw");
            const Outcome r = run_fcpoisson(args);
            ASSERT_EQ(r.status, 0) << r.err;
            const auto rows = csv_rows(r.out);
            ASSERT_EQ(rows.size(), 9u * 1501u);
            int rises = 0;
            for (std::size_t k = 1; k < rows.size(); ++k)
                if (rows[k][0] == rows[k - 1][0] &&
                    rows[k][4] - rows[k - 1][4] > 2e-9 * std::max(1.0, rows[k][4])) {
                    ++rises;
                    EXPECT_STREQ(upper, "raw") << cl << "%, n0 = " << rows[k][0] << ", b = " << rows[k][1];
                }
            if (std::string(upper) == "raw") {
                EXPECT_GT(rises, 0) << cl;
            }
        }
}

TEST(FcpoissonValues, SensitivityAsPublished) {
    const Outcome r = run_fcpoisson({"--sensitivity", "--format", "csv", "--cl", "90", "0", "3"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines_of(r.out).front(), "b,cl,sensitivity,fix");
    const auto rows = csv_rows(r.out);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(fctools::two_decimals(rows[0][2]), "2.44");
    EXPECT_EQ(fctools::two_decimals(rows[1][2]), "4.42");
}

// Every number written reads back to the model's double, at every level,
// raw and fixed, in csv and json alike; counts are written as integers.
TEST(FcpoissonValues, OutputReadsBackToTheModelsDoubles) {
    std::mt19937_64 random(15);
    std::uniform_int_distribution<std::int64_t> count(0, 60);
    std::uniform_real_distribution<double> background(0, 30);
    std::vector<std::string> args{"--format", "csv", "--cl", "68.27,90,95,99"};
    std::vector<std::pair<std::int64_t, double>> pairs{{10'000'000, 0}, {0, 1e7}, {1'000'000, 1'000'000}};
    for (int i = 0; i < 40; ++i) pairs.emplace_back(count(random), background(random));
    for (const auto& [n, b] : pairs) {
        args.push_back(std::to_string(n));
        std::string text;
        fctools::append_number(text, b);
        args.push_back(text);
    }
    for (const char* upper : {"fixed", "raw"}) {
        std::vector<std::string> run_args = args;
        if (std::string(upper) == "raw") run_args.insert(run_args.begin(), "--raw");
        const Outcome r = run_fcpoisson(run_args);
        ASSERT_EQ(r.status, 0) << r.err;
        const auto rows = csv_rows(r.out);
        ASSERT_EQ(rows.size(), 4 * pairs.size());
        EXPECT_EQ(lines_of(r.out).front(), "n,b,cl,lower,upper,fix");
        for (std::size_t k = 0; k < rows.size(); ++k) {
            const auto& [n, b] = pairs[k / 4];
            EXPECT_EQ(rows[k][0], static_cast<double>(n));
            EXPECT_EQ(rows[k][1], b);
            const fc::Interval want = fc::poisson_interval(
                n, b, fc::level_with_content(rows[k][2]),
                std::string(upper) == "raw" ? fc::UpperEnd::raw : fc::UpperEnd::fixed);
            EXPECT_EQ(rows[k][3], want.lower) << n << " " << b;
            EXPECT_EQ(rows[k][4], want.upper) << n << " " << b;
            EXPECT_LE(rows[k][3], rows[k][4]);
        }
        const auto lines = lines_of(r.out);
        const std::string fix = std::string(upper) == "raw" ? ",false" : ",true";
        for (std::size_t k = 1; k < lines.size(); ++k) {
            EXPECT_EQ(lines[k].substr(0, lines[k].find(',')).find_first_not_of("0123456789"), std::string::npos)
                << lines[k];
            EXPECT_EQ(lines[k].substr(lines[k].rfind(',')), fix) << lines[k];
        }
    }
}

// The wide csv holds the long csv's doubles, a row per level and n0, a
// lower and an upper column per b; raw or fixed in its fix column.
TEST(FcpoissonValues, WideTableHoldsTheLongTablesEnds) {
    for (const bool raw : {false, true}) {
        std::vector<std::string> args{"--table", "--format", "csv", "--cl", "90,95", "--n", "0:4", "--b", "0:1.5:0.5,7"};
        if (raw) args.push_back("--raw");
        const Outcome long_form = run_fcpoisson(args);
        args.insert(args.end(), {"--layout", "wide"});
        const Outcome wide = run_fcpoisson(args);
        ASSERT_EQ(wide.status, 0) << wide.err;
        EXPECT_EQ(lines_of(wide.out).front(),
                  "n,cl,b=0 lower,b=0 upper,b=0.5 lower,b=0.5 upper,b=1 lower,b=1 upper,b=1.5 lower,b=1.5 upper,"
                  "b=7 lower,b=7 upper,fix");
        const auto long_rows = csv_rows(long_form.out), wide_rows = csv_rows(wide.out);
        ASSERT_EQ(wide_rows.size(), 2u * 5u);
        ASSERT_EQ(long_rows.size(), 2u * 5u * 5u);
        // The long form runs n, then b, then cl; the wide one cl, then n.
        for (std::size_t k = 0; k < long_rows.size(); ++k) {
            const auto& cell = long_rows[k];
            const std::size_t level = k % 2, n = k / 10, b = (k / 2) % 5;
            const auto& row = wide_rows[level * 5 + n];
            ASSERT_EQ(row.size(), 2u + 2u * 5u + 1u);
            EXPECT_EQ(row[0], cell[0]);
            EXPECT_EQ(row[1], cell[2]);
            EXPECT_EQ(row[2 + 2 * b], cell[3]) << k;
            EXPECT_EQ(row[3 + 2 * b], cell[4]) << k;
        }
        for (const std::string& line : lines_of(wide.out)) {
            if (line.front() != 'n') {
                EXPECT_TRUE(line.ends_with(raw ? ",false" : ",true")) << line;
            }
        }
    }
}

// The LaTeX tabular holds the text table's cells, the paper's 2 decimals
// rounded half up (n0 = 0, b = 2: 1.2651509 is 1.27, where the paper
// printed 1.26), with the settings and the title as comments.
TEST(FcpoissonValues, LatexTableIsThePapersCells) {
    const Outcome r = run_fcpoisson({"--table", "--format", "latex", "--cl", "90", "--n", "0:3", "--b", "0:3"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> want{
        "% upper ends: fixed as published (--raw gives them raw)",
        "",
        "% cl = 0.9; each cell: lower, upper (rounded half up to 2 decimals)",
        "\\begin{table}[ht]",
        "\\centering",
        "\\caption{cl = 0.9; each cell: lower, upper (rounded half up to 2 decimals); upper ends: fixed as published "
        "(-{}-raw gives them raw)}",
        "\\begin{tabular}{r|cccc}",
        "$n_0 \\backslash b$ & 0 & 1 & 2 & 3 \\\\",
        "\\hline",
        "0 & 0.00, 2.44 & 0.00, 1.61 & 0.00, 1.27 & 0.00, 1.08 \\\\",
        "1 & 0.11, 4.36 & 0.00, 3.36 & 0.00, 2.53 & 0.00, 1.88 \\\\",
        "2 & 0.53, 5.91 & 0.00, 4.91 & 0.00, 3.91 & 0.00, 3.04 \\\\",
        "3 & 1.10, 7.42 & 0.10, 6.42 & 0.00, 5.42 & 0.00, 4.42 \\\\",
        "\\end{tabular}",
        "\\end{table}",
    };
    EXPECT_EQ(lines_of(r.out), want);
    const Outcome two = run_fcpoisson({"--table", "--format", "latex", "--cl", "90,95", "--raw", "--n", "0", "--b", "0"});
    ASSERT_EQ(two.status, 0) << two.err;
    const auto lines = lines_of(two.out);
    EXPECT_EQ(lines.front(), "% upper ends: raw, not fixed (--raw)");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "\\end{tabular}"), 2);
}

TEST(FcpoissonValues, TwoDecimalsRoundHalfUpFromTheExactValue) {
    const std::pair<double, const char*> cases[] = {
        {0, "0.00"},       {1.125, "1.13"},   // an exact tie rounds up
        {0.005, "0.01"},   // 0.005000000000000000104...
        {2.675, "2.67"},   // 2.67499999999999982236...
        {1.005, "1.00"},   {9.999, "10.00"}, {0.994999, "0.99"},
        {99.995, "100.00"},  // 99.99500000000000454...: up, carried through the point
        {1e7, "10000000.00"}, {4.9e-324, "0.00"}, {18.5, "18.50"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(fctools::two_decimals(value), text) << value;
}

}  // namespace
