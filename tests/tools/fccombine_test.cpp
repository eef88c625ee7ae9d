// fccombine run as a script runs it: its answers against the model's
// own, bit for bit, and every refusal naming the channel.

#include "fcgauss_run.hpp"
#include "fcpoisson_run.hpp"

#include "model/combine/combine.hpp"
#include "model/poisson/poisson.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using fcgauss_test::fields;
using fcgauss_test::input;
using fcgauss_test::number;
using fcgauss_test::Outcome;
using fcgauss_test::run_tool;

// Runs the executable at FCCOMBINE_BIN with the given arguments and standard input, empty unless
// given.
Outcome run_fccombine(const std::vector<std::string>& args, const fcgauss_test::Streams& streams = {}) {
    return run_tool(FCCOMBINE_BIN, args, streams);
}

// Splits on '\n'; only text ended by a newline forms a line, so "a\nb\n" gives {"a", "b"} and
// "a\nb" gives {"a"}.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        out.push_back(text.substr(start, end - start));
    return out;
}

TEST(Fccombine, CsvRowsAreTheModelsEnds) {
    // --cl 68,90 asks for two levels; the first channel omits its third field, which the expected
    // channels take as 1.
    const Outcome o = run_fccombine({"--format", "csv", "--cl", "68,90", "2,0.5", "3,3,1"});
    ASSERT_EQ(o.status, 0) << o.err;
    const auto rows = lines(o.out);
    // A header and one row for each level.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], "cl,method,lower,upper,exact,lower_se,upper_se,channels,ends");
    const std::vector<fc::Channel> channels{{2, 0.5, 1}, {3, 3, 1}};
    for (int k = 0; k < 2; ++k) {
        const double cl = k == 0 ? 0.68 : 0.9;
        const auto f = fields(rows[1 + k]);
        ASSERT_EQ(f.size(), 9u) << rows[1 + k];
        const auto interval = fc::combined_interval(channels, fc::level_with_content(cl));
        // EXPECT_EQ on parsed numbers requires the printed text to give back the model's double
        // exactly.
        EXPECT_EQ(number(f[0]), cl);
        EXPECT_EQ(f[1], "fc");
        EXPECT_EQ(number(f[2]), interval.lower);
        EXPECT_EQ(number(f[3]), interval.upper);
        // With known backgrounds and yields the interval is exact, its standard errors print as 0,
        // and the ends are "raw".
        EXPECT_EQ(f[4], "true");
        EXPECT_EQ(f[5], "0");
        EXPECT_EQ(f[6], "0");
        EXPECT_EQ(f[7], "2");
        EXPECT_EQ(f[8], "raw");
    }
}

// The default level is 90 %, and text and json say what csv says.
TEST(Fccombine, TextAndJsonCarryTheSame) {
    // The model's interval is at 0.9 while the runs pass no --cl, which checks the default level.
    const auto interval = fc::combined_interval({{0, 0.5, 1}, {0, 3, 1}}, fc::level_with_content(0.9));
    const Outcome json = run_fccombine({"--format", "json", "0,0.5", "0,3"});
    ASSERT_EQ(json.status, 0) << json.err;
    char upper[64];
    std::snprintf(upper, sizeof upper, "\"upper\":%.17g", interval.upper);
    // A lower end of 0 prints as the bare integer 0.
    EXPECT_NE(json.out.find("\"cl\":0.9,\"method\":\"fc\",\"lower\":0,"), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"exact\":true"), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"channels\":2,\"ends\":\"raw\""), std::string::npos) << json.out;
    // Without --format the output is text.
    const Outcome text = run_fccombine({"0,0.5", "0,3"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("channels: 2"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("ends: raw"), std::string::npos) << text.out;
}

// A file or standard input is one measurement too, '#' beginning a note.
TEST(Fccombine, AFileIsOneMeasurement) {
    const Outcome from_args = run_fccombine({"--format", "csv", "2,0.5", "3,3"});
    // Standard input ("-") holds one channel per line, split by spaces or a comma; blank lines and
    // text after '#' are ignored, and the output must match the argument form byte for byte.
    const Outcome from_file =
        run_fccombine({"--format", "csv", "-f", "-"}, input("# two channels\n\n2 0.5   # the first\n3,3\n"));
    ASSERT_EQ(from_file.status, 0) << from_file.err;
    EXPECT_EQ(from_file.out, from_args.out);
}

// One channel is fcpoisson --raw, bit for bit where the same interval
// comes out (to 1e-9 always).
TEST(Fccombine, OneChannelIsFcpoissonRaw) {
    // Pairs of count and background, passed as text.
    for (const auto& [n, b] : std::vector<std::pair<std::string, std::string>>{{"0", "0"}, {"3", "3"}, {"7", "2.5"}}) {
        // at(1) takes the first data row and throws if the run printed none, failing the test
        // instead of reading past the end.
        const auto combined = fields(lines(run_fccombine({"--format", "csv", n + "," + b}).out).at(1));
        // fcpoisson's csv puts n, b and cl first, so its lower and upper ends sit at fields 3 and
        // 4, one later than fccombine's.
        const auto single = fields(lines(fcgauss_test::run_fcpoisson({"--format", "csv", "--raw", "--cl", "90", n, b}).out).at(1));
        // fcpoisson: n,b,cl,lower,upper,...
        EXPECT_NEAR(number(combined[2]), number(single[3]), 1e-9) << n << "," << b;
        EXPECT_NEAR(number(combined[3]), number(single[4]), 1e-9) << n << "," << b;
    }
}

// One refusal: the arguments, the standard input text, and the message expected after the
// "fccombine: " prefix.
struct Refusal {
    std::vector<std::string> args;
    std::string input;
    std::string message;
};

class FccombineRefuses : public testing::TestWithParam<Refusal> {};

TEST_P(FccombineRefuses, NamingTheChannelAndValue) {
    const auto& r = GetParam();
    const Outcome o = run_fccombine(r.args, input(r.input));
    // Refused data exits with 1, apart from usage errors' 2, and prints nothing on standard
    // output.
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "fccombine: " + r.message + "\n");
}

// Channels are numbered from 1 in order; note lines in a file take no number, so the file's second
// data line is channel 2. Fields run count, background, yield, b_sigma, w_sigma; some messages
// quote the text as given, others the parsed number.
INSTANTIATE_TEST_SUITE_P(
    Cases, FccombineRefuses,
    testing::Values(Refusal{{"-1,2"}, "", "channel 1: count \"-1\" is negative"},
                    Refusal{{"1,1", "2.5,1"}, "", "channel 2: count \"2.5\" is not a whole number"},
                    Refusal{{"1,1", "1,1", "1,-2"}, "", "channel 3: background \"-2\" is negative"},
                    Refusal{{"1,1,0"}, "", "channel 1: yield \"0\" is not above 0"},
                    Refusal{{"1,1,-3"}, "", "channel 1: yield \"-3\" is not above 0"},
                    Refusal{{"1,inf"}, "", "channel 1: background \"inf\" is not a finite number"},
                    Refusal{{"1,1,1,-0.5,0"}, "", "channel 1: b_sigma \"-0.5\" is negative"},
                    Refusal{{"1,1,1,0,nan"}, "", "channel 1: w_sigma \"nan\" is not a finite number"},
                    Refusal{{"1,1", "200000,1"}, "", "channel 2: count \"200000\" is above 100000"},
                    Refusal{{"1,1,1e-9"}, "", "channel 1: yield 1e-9 outside 1e-6 to 1e6"},
                    Refusal{{"-f", "-"}, "1 1\n# a note\n1 -1\n", "channel 2: background \"-1\" is negative"},
                    Refusal{{"-f", "-"}, "# nothing\n", "no channels"},
                    Refusal{{"1,1", "1,2,1,25,0"}, "", "channel 2: b_sigma 25 above 10 b"},
                    Refusal{{"1,1,2,0,21"}, "", "channel 1: w_sigma 21 above 10 w"},
                    Refusal{{"--nuisance", "lognormal", "1,1", "1,0,1,0.5,0"}, "",
                            "channel 2: b_sigma 0.5 needs b > 0: a log-normal background cannot have mean 0"},
                    Refusal{{"1,1", "20000,1,1,1,0"}, "", "channel 2: count 20000 above 10000 (with an uncertainty)"},
                    Refusal{{"--coverage", "--mu", "1", "1,1", "1,1,1,0.1,0"}, "",
                            "channel 2: the coverage is computed for known backgrounds and yields (b_sigma and w_sigma 0)"}));

// The uncertainties reach the model, for every method, and the rows say
// how they spread.
TEST(Fccombine, UncertainChannelsAreTheModels) {
    // Two methods give two rows; the first channel has b_sigma 0.1, the second w_sigma 0.1, and
    // both share a log-normal spread of 0.05.
    const Outcome o = run_fccombine({"--format", "csv", "--method", "fc,cls", "--nuisance", "lognormal",
                                     "--shared-sigma", "0.05", "2,0.5,1,0.1,0", "3,3,1,0,0.1"});
    ASSERT_EQ(o.status, 0) << o.err;
    const auto rows = lines(o.out);
    ASSERT_EQ(rows.size(), 3u);
    // With spreads the header gains the nuisance and shared_sigma columns.
    EXPECT_EQ(rows[0], "cl,method,lower,upper,exact,lower_se,upper_se,channels,ends,nuisance,shared_sigma");
    const std::vector<fc::Channel> channels{{2, 0.5, 1, 0.1, 0}, {3, 3, 1, 0, 0.1}};
    const fc::CombinedSpread spread{fc::NuisancePdf::lognormal, 0.05};
    const auto level = fc::level_with_content(0.9);
    const auto fc_row = fields(rows[1]), cls_row = fields(rows[2]);
    // The empty braces leave the third argument at its default, so only the spread differs from
    // the plain call.
    const auto interval = fc::combined_interval(channels, level, {}, spread);
    EXPECT_EQ(number(fc_row[2]), interval.lower);
    EXPECT_EQ(number(fc_row[3]), interval.upper);
    EXPECT_EQ(fc_row[9], "lognormal");
    EXPECT_EQ(fc_row[10], "0.05");
    // The cls row is checked on its upper end alone.
    EXPECT_EQ(number(cls_row[3]), fc::combined_cls_interval(channels, level, spread).upper);
    // the known interval differs: the spreads are not dropped on the way
    EXPECT_NE(number(fc_row[3]), fc::combined_interval(channels, level).upper);
}

TEST(Fccombine, TooLargeACountSpaceIsRefusedWithItsSize) {
    // Seven channels counting 40 each make a count space the tool refuses to enumerate, naming its
    // size.
    const Outcome o = run_fccombine({"40,40", "40,40", "40,40", "40,40", "40,40", "40,40", "40,40"});
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("too large to enumerate: a box of"), std::string::npos) << o.err;
}

// --method lists the methods side by side, each row the model's.
TEST(Fccombine, MethodsSideBySide) {
    // Rows follow the order given to --method: bayes, fc, cls.
    const Outcome o = run_fccombine({"--format", "csv", "--method", "bayes,fc,cls", "2,0.5", "3,3"});
    ASSERT_EQ(o.status, 0) << o.err;
    const auto rows = lines(o.out);
    ASSERT_EQ(rows.size(), 4u);
    const std::vector<fc::Channel> channels{{2, 0.5, 1}, {3, 3, 1}};
    const auto level = fc::level_with_content(0.9);
    const auto bayes = fields(rows[1]), fc_row = fields(rows[2]);
    EXPECT_EQ(bayes[1], "bayes");
    // The bayes row's lower end is 0.
    EXPECT_EQ(number(bayes[2]), 0.0);
    EXPECT_EQ(number(bayes[3]), fc::combined_bayes_interval(channels, level).upper);
    EXPECT_EQ(fc_row[1], "fc");
    EXPECT_EQ(number(fc_row[3]), fc::combined_interval(channels, level).upper);
    const auto cls = fields(rows[3]);
    EXPECT_EQ(cls[1], "cls");
    EXPECT_EQ(number(cls[3]), fc::combined_cls_interval(channels, level).upper);
}

// --coverage --mu: a row per mu, the model's coverage bit for bit.
TEST(Fccombine, CoverageAtEachMu) {
    // "0,0.25:0.5:0.25" lists 0 and then 0.25 to 0.5 in steps of 0.25, so three rows for mu = 0,
    // 0.25 and 0.5.
    const Outcome o = run_fccombine({"--format", "csv", "--coverage", "--mu", "0,0.25:0.5:0.25", "0,0.5", "0,1"});
    ASSERT_EQ(o.status, 0) << o.err;
    const auto rows = lines(o.out);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], "mu,cl,coverage,channels,ends");
    const fc::CombinedCoverage coverage({{0, 0.5, 1}, {0, 1, 1}}, fc::level_with_content(0.9), 0.5);
    for (int k = 0; k < 3; ++k) {
        const auto f = fields(rows[1 + k]);
        EXPECT_EQ(number(f[0]), 0.25 * k);
        // Each row's coverage must equal the model's at that mu exactly.
        EXPECT_EQ(number(f[2]), coverage.at(0.25 * k));
    }
}

TEST(Fccombine, UsageErrorsExitWithTwo) {
    // Usage errors exit with 2: --coverage without --mu, --mu without --coverage, a negative mu, a
    // repeated or unknown method, a level of 150, -f beside channel arguments, a shared sigma that
    // is negative, not a number or 11, an unknown nuisance, and --coverage with a shared sigma.
    EXPECT_EQ(run_fccombine({"--coverage", "1,1"}).status, 2);
    EXPECT_EQ(run_fccombine({"--mu", "1", "1,1"}).status, 2);
    EXPECT_EQ(run_fccombine({"--coverage", "--mu", "-1", "1,1"}).status, 2);
    EXPECT_EQ(run_fccombine({"--method", "fc,fc", "1,1"}).status, 2);
    EXPECT_EQ(run_fccombine({"--method", "rw", "1,1"}).status, 2);
    EXPECT_EQ(run_fccombine({"--cl", "150", "1,1"}).status, 2);
    EXPECT_EQ(run_fccombine({"-f", "-", "1,1"}).status, 2);
    EXPECT_EQ(run_fccombine({"--shared-sigma", "-0.1", "1,1"}).status, 2);
    EXPECT_EQ(run_fccombine({"--shared-sigma", "nan", "1,1"}).status, 2);
    EXPECT_EQ(run_fccombine({"--shared-sigma", "11", "1,1"}).status, 2);
    EXPECT_EQ(run_fccombine({"--nuisance", "flat", "1,1"}).status, 2);
    EXPECT_EQ(run_fccombine({"--coverage", "--mu", "1", "--shared-sigma", "0.1", "1,1"}).status, 2);
}

}  // namespace
