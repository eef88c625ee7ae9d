// fcpoisson with an uncertain background or efficiency, run as a script
// runs it: the model's doubles in every mode, estimates on a file's lines,
// the fix per row, and every bad value refused with its name.

#include "fcpoisson_run.hpp"
#include "model/poisson/poisson.hpp"
#include "model/limits/nuisance_limits.hpp"
#include "model/nuisance/nuisance.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace fcgauss_test;

const fc::Level ninety = fc::level_with_content(0.9);

fc::Nuisance estimates(double b, double b_sigma, double eff, double eff_sigma) {
    fc::Nuisance u;
    u.b = b;
    u.b_sigma = b_sigma;
    u.eff = eff;
    u.eff_sigma = eff_sigma;
    return u;
}

TEST(FcpoissonNuisance, IntervalsAreTheModelsWithTheirEstimatesAndFix) {
    const Outcome r = run_fcpoisson({"--cl", "90", "--format", "csv", "--eff-sigma", "0.2", "1", "0", "4", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 3u) << r.out;
    EXPECT_EQ(lines[0], "n,b,b_sigma,eff,eff_sigma,cl,lower,upper,fix,nuisance,ordering");
    EXPECT_EQ(lines[1].substr(0, 17), "1,0,0,1,0.2,0.9,0");
    const fc::Interval first = fc::poisson_interval(1, estimates(0, 0, 1, 0.2), ninety);
    EXPECT_EQ(number(fields(lines[1])[6]), first.lower);
    EXPECT_EQ(number(fields(lines[1])[7]), first.upper);
    EXPECT_NEAR(first.lower, 0.1056, 5e-5);
    EXPECT_NEAR(first.upper, 4.6394, 5e-5);
    EXPECT_EQ(fields(lines[1])[8], "false") << "an uncertain efficiency leaves the ends raw";
    // an estimate echoed at its shortest, as the results are
    const Outcome small = run_fcpoisson({"--cl", "90", "--format", "csv", "--b-sigma", "1e-4", "3", "3"});
    EXPECT_EQ(lines_of(small.out).at(1).substr(0, 17), "3,3,1e-4,1,0,0.9,") << small.out;
    EXPECT_EQ(fields(lines[2])[9], "gauss");
}

// The coverage with both estimates drawn about the truth, through the
// tool: the model's double, and near the plain 64 x 64 midpoint rule over
// both estimates (0.9406890, itself good to about 1e-5), for both mu of a
// list, the second meeting the first's nodes.
TEST(FcpoissonNuisance, CoverageWithBothEstimatesUncertainIsTheModels) {
    const Outcome r = run_fcpoisson(
        {"--coverage", "--cl", "90", "--format", "csv", "--b-sigma", "0.2", "--eff-sigma", "0.05", "--mu", "1,0.5", "0.5"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 3u) << r.out;
    EXPECT_EQ(lines[0], "b,b_sigma,eff,eff_sigma,cl,mu,coverage,fix,nuisance,ordering");
    const fc::Nuisance u = estimates(0.5, 0.2, 1, 0.05);
    EXPECT_EQ(number(fields(lines[1])[6]), fc::poisson_coverage(1.0, u, ninety));
    EXPECT_NEAR(number(fields(lines[1])[6]), 0.9406890, 5e-5);
    EXPECT_EQ(number(fields(lines[2])[6]), fc::poisson_coverage(0.5, u, ninety));
    EXPECT_GE(number(fields(lines[2])[6]), 0.9);
}

// CLs and Bayes take the estimates as Feldman-Cousins does, side by side,
// and so do the expected limits.
TEST(FcpoissonNuisance, OtherMethodsAndExpectedLimitsAreTheModels) {
    const fc::Nuisance u = estimates(1.8, 0.5, 0.42, 0.06);
    const Outcome r = run_fcpoisson({"--cl", "90", "--format", "csv", "--b-sigma", "0.5", "--eff", "0.42", "--eff-sigma",
                                     "0.06", "--method", "fc,cls", "3", "1.8"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 3u) << r.out;
    EXPECT_EQ(lines[0], "n,b,b_sigma,eff,eff_sigma,cl,method,lower,upper,fix,nuisance,ordering");
    EXPECT_EQ(number(fields(lines[1])[8]), fc::poisson_interval(3, u, ninety).upper);
    EXPECT_EQ(fields(lines[2])[6], "cls");
    EXPECT_EQ(number(fields(lines[2])[8]), fc::cls_upper_limit(3, u, ninety));

    fc::Nuisance logn = estimates(1.8, 0.5, 1, 0);
    logn.pdf = fc::NuisancePdf::lognormal;
    const Outcome e = run_fcpoisson({"--expected", "--cl", "90", "--format", "csv", "--b-sigma", "0.5", "--nuisance",
                                     "lognormal", "--method", "bayes", "1.8"});
    ASSERT_EQ(e.status, 0) << e.err;
    const auto rows = lines_of(e.out);
    ASSERT_EQ(rows.size(), 2u) << e.out;
    EXPECT_EQ(rows[0], "b,b_sigma,eff,eff_sigma,cl,method,mean,minus2,minus1,median,plus1,plus2,nuisance,ordering");
    const fc::ExpectedLimits want = fc::poisson_expected(logn, ninety, fc::Method::bayes);
    EXPECT_EQ(number(fields(rows[1])[6]), want.mean);
    EXPECT_EQ(number(fields(rows[1])[9]), want.median);
    EXPECT_EQ(number(fields(rows[1])[11]), want.plus2);
}

// A file's line may carry its own estimates; without any uncertainty the
// interval is the known background's, its fix included, and says so.
TEST(FcpoissonNuisance, FileLinesCarryTheirOwnEstimates) {
    const Outcome r = run_fcpoisson({"--cl", "90", "--format", "csv", "--nuisance", "gauss", "-f", "-"},
                                    input("4 2 0.5 1 0\n3 1\n# a note\n2 1 -1 1 0\n5 1 0 2 0\n2 3 1 1 0 7\n"));
    EXPECT_EQ(r.status, 1);
    const auto lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 4u) << r.out;
    const auto uncertain = fields(lines[1]);
    EXPECT_EQ(number(uncertain[7]), fc::poisson_interval(4, estimates(2, 0.5, 1, 0), ninety).upper);
    EXPECT_NEAR(number(uncertain[7]), 6.9404, 5e-5);
    EXPECT_EQ(uncertain[8], "false");
    const auto known = fields(lines[2]);
    EXPECT_EQ(number(known[7]), fc::poisson_interval(3, 1.0, ninety).upper);
    EXPECT_EQ(known[8], "true");
    // a known efficiency scales the mean: the interval of eff mu, over eff
    const auto scaled = fields(lines[3]);
    EXPECT_EQ(number(scaled[7]), fc::poisson_interval(5, 1.0, ninety).upper / 2);
    EXPECT_NE(r.err.find("line 4: b_sigma -1 is not a finite number >= 0"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("line 6: 6 values where"), std::string::npos) << r.err;
}

// A file of five-value lines needs no option: its first line decides the
// columns, in every format; a later five-value line after a first of n b
// alone is refused with why.
TEST(FcpoissonNuisance, FiveValueLinesNeedNoOption) {
    const std::string file = "# n b b_sigma eff eff_sigma\n4 2 0.5 1 0\n3 1\n";
    const double upper = fc::poisson_interval(4, estimates(2, 0.5, 1, 0), ninety).upper;
    const Outcome csv = run_fcpoisson({"--cl", "90", "--format", "csv", "-f", "-"}, input(file));
    ASSERT_EQ(csv.status, 0) << csv.err;
    const auto lines = lines_of(csv.out);
    ASSERT_EQ(lines.size(), 3u) << csv.out;
    EXPECT_EQ(lines[0], "n,b,b_sigma,eff,eff_sigma,cl,lower,upper,fix,nuisance,ordering");
    EXPECT_EQ(number(fields(lines[1])[7]), upper);
    EXPECT_EQ(fields(lines[2])[8], "true");
    const Outcome json = run_fcpoisson({"--cl", "90", "--format", "json", "-f", "-"}, input(file));
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_NE(json.out.find("{\"n\":4,\"b\":2,\"b_sigma\":0.5,\"eff\":1,\"eff_sigma\":0,\"cl\":0.9,"), std::string::npos)
        << json.out;
    const Outcome text = run_fcpoisson({"--cl", "90", "-f", "-"}, input(file));
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("n = 4, b = 2, b_sigma = 0.5, eff = 1, eff_sigma = 0\n"), std::string::npos) << text.out;

    const Outcome mixed = run_fcpoisson({"--cl", "90", "--format", "csv", "-f", "-"}, input("3 1\n4 2 0.5 1 0\n"));
    EXPECT_EQ(mixed.status, 1);
    EXPECT_EQ(lines_of(mixed.out).at(0), "n,b,cl,lower,upper,fix");
    EXPECT_NE(mixed.err.find("line 2: b_sigma, eff and eff_sigma on a line need the run's columns"), std::string::npos)
        << mixed.err;
    // a first line refused for its values still decides the columns
    const Outcome bad = run_fcpoisson({"--cl", "90", "--format", "csv", "-f", "-"}, input("4 2 -1 1 0\n4 2 0.5 1 0\n"));
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(lines_of(bad.out).size(), 2u) << bad.out;
    EXPECT_NE(bad.err.find("line 1: b_sigma -1"), std::string::npos) << bad.err;
}

TEST(FcpoissonNuisance, SensitivityAndTableAreTheModels) {
    const Outcome s = run_fcpoisson({"--sensitivity", "--cl", "90", "--format", "csv", "--b-sigma", "0.5", "2"});
    ASSERT_EQ(s.status, 0) << s.err;
    const auto sl = lines_of(s.out);
    ASSERT_EQ(sl.size(), 2u);
    EXPECT_EQ(sl[0], "b,b_sigma,eff,eff_sigma,cl,sensitivity,fix,nuisance,ordering");
    EXPECT_EQ(number(fields(sl[1])[5]), fc::poisson_sensitivity(estimates(2, 0.5, 1, 0), ninety));
    const Outcome t = run_fcpoisson(
        {"--table", "--cl", "90", "--format", "csv", "--n", "0:2", "--b", "0,1.5", "--b-sigma", "0.25", "--eff-sigma", "0.1"});
    ASSERT_EQ(t.status, 0) << t.err;
    const auto tl = lines_of(t.out);
    ASSERT_EQ(tl.size(), 7u);
    for (std::size_t i = 1; i < tl.size(); ++i) {
        const auto f = fields(tl[i]);
        const fc::Interval want = fc::poisson_interval(std::atoll(f[0].c_str()), estimates(number(f[1]), 0.25, 1, 0.1), ninety);
        EXPECT_EQ(number(f[6]), want.lower) << tl[i];
        EXPECT_EQ(number(f[7]), want.upper) << tl[i];
    }
}

// The coverage for either uncertain estimate, the model's doubles at
// each mu of the list.
TEST(FcpoissonNuisance, CoverageIsTheModelsForEitherEstimate) {
    struct Case {
        std::vector<std::string> args;
        fc::Nuisance truth;
    };
    const Case cases[] = {
        {{"--b-sigma", "0.5", "1"}, estimates(1, 0.5, 1, 0)},
        {{"--eff-sigma", "0.1", "0"}, estimates(0, 0, 1, 0.1)},
        // both: a background spread too small to move its estimate keeps
        // the run short
        {{"--b-sigma", "1e-300", "--eff-sigma", "0.1", "1"}, estimates(1, 1e-300, 1, 0.1)},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"--coverage", "--cl", "90", "--format", "csv", "--mu", "0,0.5"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome r = run_fcpoisson(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const auto lines = lines_of(r.out);
        ASSERT_EQ(lines.size(), 3u) << r.out;
        EXPECT_EQ(lines[0], "b,b_sigma,eff,eff_sigma,cl,mu,coverage,fix,nuisance,ordering");
        for (std::size_t i = 1; i < lines.size(); ++i) {
            const auto f = fields(lines[i]);
            EXPECT_EQ(number(f[6]), fc::poisson_coverage(number(f[5]), c.truth, ninety)) << lines[i];
        }
    }
}

// A table laid out by n0 and b says how it was computed in every layout:
// the estimates, their pdf, the ordering and the fix, in the text
// heading, the LaTeX comments and caption, and the wide csv's columns.
TEST(FcpoissonNuisance, TablesStateTheirEstimatesInEveryLayout) {
    const std::vector<std::string> table{"--table", "--cl", "90", "--n", "0:1", "--b", "1,2", "--b-sigma", "0.5",
                                         "--eff", "0.42", "--eff-sigma", "0.06", "--nuisance", "lognormal"};
    const char* const stated[] = {"b_sigma = 0.5 (--b-sigma)", "eff = 0.42 (--eff)", "eff_sigma = 0.06 (--eff-sigma)",
                                  "log-normal", "upper ends: raw"};
    for (const char* format : {"text", "latex"}) {
        std::vector<std::string> args = table;
        args.insert(args.end(), {"--format", format});
        const Outcome r = run_fcpoisson(args);
        ASSERT_EQ(r.status, 0) << r.err;
        for (const char* text : stated) EXPECT_NE(r.out.find(text), std::string::npos) << format << ": " << text;
    }
    std::vector<std::string> args = table;
    args.insert(args.end(), {"--format", "latex"});
    const Outcome latex = run_fcpoisson(args);
    const auto lines = lines_of(latex.out);
    const auto caption = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("\\caption{"); });
    ASSERT_NE(caption, lines.end()) << latex.out;
    EXPECT_NE(caption->find("b\\_sigma = 0.5 (-{}-b-sigma); eff = 0.42 (-{}-eff); eff\\_sigma = 0.06"), std::string::npos)
        << *caption;
    EXPECT_NE(latex.out.find("% eff_sigma = 0.06 (--eff-sigma)\n"), std::string::npos) << latex.out;

    args = table;
    args.insert(args.end(), {"--format", "csv", "--layout", "wide"});
    const Outcome wide = run_fcpoisson(args);
    ASSERT_EQ(wide.status, 0) << wide.err;
    const auto rows = lines_of(wide.out);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], "n,cl,b=1 lower,b=1 upper,b=2 lower,b=2 upper,fix,b_sigma,eff,eff_sigma,nuisance,ordering");
    EXPECT_TRUE(rows[1].ends_with(",false,0.5,0.42,0.06,lognormal,integrated")) << rows[1];
    // a table of the one method that takes estimates says the same
    const Outcome method = run_fcpoisson({"--table", "--method", "fc", "--b-sigma", "0.5", "--cl", "90", "--n", "0", "--b", "1"});
    ASSERT_EQ(method.status, 0) << method.err;
    EXPECT_EQ(lines_of(method.out).at(0).rfind("upper ends: raw where b_sigma or eff_sigma is above 0", 0), 0u) << method.out;
    EXPECT_NE(method.out.find("b_sigma = 0.5 (--b-sigma)\n"), std::string::npos) << method.out;
    // with nothing uncertain the fix holds, and the wide csv says so
    const Outcome known = run_fcpoisson({"--table", "--cl", "90", "--n", "0", "--b", "1", "--eff", "2", "--format", "csv",
                                         "--layout", "wide"});
    EXPECT_TRUE(lines_of(known.out).at(1).ends_with(",true,0,2,0,gauss,integrated")) << known.out;
}

// Estimates with no spread given: the known coverage at eff mu, as the
// Python module answers it, under either pdf.
TEST(FcpoissonNuisance, CoverageWithoutSpreadIsTheKnownOneAtEffMu) {
    for (const char* pdf : {"gauss", "lognormal"}) {
        const Outcome r =
            run_fcpoisson({"--coverage", "--cl", "90", "--format", "csv", "--eff", "2", "--nuisance", pdf, "--mu", "1,0", "3"});
        ASSERT_EQ(r.status, 0) << r.err;
        const auto lines = lines_of(r.out);
        ASSERT_EQ(lines.size(), 3u) << r.out;
        EXPECT_EQ(lines[0], "b,b_sigma,eff,eff_sigma,cl,mu,coverage,fix,nuisance,ordering");
        EXPECT_EQ(number(fields(lines[1])[6]), 0.9277442606992823) << lines[1];
        EXPECT_EQ(fields(lines[1])[7], "true") << "nothing uncertain: the ends are fixed";
        EXPECT_EQ(number(fields(lines[2])[6]), fc::PoissonCoverage(3, ninety, fc::UpperEnd::fixed, 2).at(0));
    }
    const Outcome raw = run_fcpoisson({"--coverage", "--cl", "90", "--format", "csv", "--eff", "2", "--raw", "--mu", "1", "3"});
    ASSERT_EQ(raw.status, 0) << raw.err;
    EXPECT_EQ(fields(lines_of(raw.out)[1])[7], "false");
    EXPECT_EQ(number(fields(lines_of(raw.out)[1])[6]), fc::PoissonCoverage(3, ninety, fc::UpperEnd::raw, 2).at(2));
    const Outcome bad = run_fcpoisson({"--coverage", "--eff", "1e-7", "--mu", "1", "3"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("outside 1e-6 to 1e6"), std::string::npos) << bad.err;
}

// A sensitivity's rows say whether the upper ends summed were fixed, as
// an interval's do, since fixed and raw differ under the same header.
TEST(FcpoissonNuisance, SensitivityRowsSayFixedOrRaw) {
    struct Case {
        std::vector<std::string> args;
        const char* fix;
    };
    const Case cases[] = {
        {{"--eff", "2"}, "true"},
        {{"--eff", "2", "--raw"}, "false"},
        {{"--b-sigma", "0.5"}, "false"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"--sensitivity", "--cl", "90", "--format", "csv"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back("3");
        const Outcome csv = run_fcpoisson(args);
        ASSERT_EQ(csv.status, 0) << csv.err;
        const auto lines = lines_of(csv.out);
        ASSERT_EQ(lines.size(), 2u) << csv.out;
        EXPECT_EQ(lines[0], "b,b_sigma,eff,eff_sigma,cl,sensitivity,fix,nuisance,ordering");
        EXPECT_EQ(fields(lines[1])[6], c.fix) << lines[1];
        args[4] = "json";
        const Outcome json = run_fcpoisson(args);
        EXPECT_NE(json.out.find(std::string("\"fix\":") + c.fix + ","), std::string::npos) << json.out;
    }
}

TEST(FcpoissonNuisance, RefusesWhatItCannotAnswer) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {{"--b-sigma", "nan", "1", "1"}, 2, "b_sigma \"nan\" is not a finite number"},
        {{"--eff", "0", "1", "1"}, 1, "eff 0 outside 1e-6 to 1e6"},
        // the value as typed, not with 17 digits (9.9999999999999995e-08)
        {{"--eff", "1e-7", "1", "1"}, 1, "argument 3: eff 1e-7 outside 1e-6 to 1e6\n"},
        {{"--b-sigma", "20.1", "1", "2"}, 1, "b_sigma 20.1 above 10 b\n"},
        {{"--b-sigma", "11", "1", "1"}, 1, "b_sigma 11 above 10 b"},
        {{"--nuisance", "uniform", "1", "1"}, 2, "\"uniform\" is neither gauss nor lognormal"},
        {{"--ordering", "best", "1", "1"}, 2, "\"best\" is neither integrated nor hill"},
        {{"--b-sigma", "1", "20000", "1"}, 1, "outside 0 to 1e4"},
        {{"--b-sigma", "1", "--method", "rw", "1", "1"}, 1, "no published form with an uncertain background"},
        {{"--eff-sigma", "0.1", "--method", "bayes", "1", "1"}, 1, "no normalisation with a truncated Gaussian"},
        {{"--b-sigma", "1", "--method", "cls", "--coverage", "--mu", "1", "1"}, 2, "(--method fc) alone"},
        {{"--b-sigma", "1", "--fix", "--coverage", "--mu", "1", "1"}, 2, "computed for raw upper ends"},
        {{"--b-sigma", "1", "--fix", "--raw", "1", "1"}, 2, "give --fix or --raw, not both"},
        {{"--b-sigma", "1", "--fix", "--method", "cls", "1", "1"}, 2, "--method has no fc"},
        {{"--fix", "--acceptance", "--mu", "1", "1"}, 2, "--acceptance has none"},
        {{"--eff-sigma", "0.1", "--acceptance", "--mu", "1", "1"}, 2, "do not belong to --acceptance"},
        {{"--b-sigma", "1", "--expected", "--method", "rw", "1"}, 1, "no published form with an uncertain background"},
        // a level so near 1 that the walk would start among counts past
        // 1e11 (it reported ties out of order at n = 17592186044421)
        {{"--cl", "0.9999999999999999", "--eff-sigma", "0.5", "5", "0"}, 1, "counts pass 1e11"},
        {{"--b-sigma", "1", "--b-sigma", "2", "1", "1"}, 2, "--b-sigma given twice"},
        {{"--table", "--n", "0", "--b", "0.01", "--b-sigma", "11"}, 2, "--table: the column b = 0.01: b_sigma 11 above 10"},
        {{"--fix", "--ordering", "hill", "--b-sigma", "1", "1", "2"}, 2, "--fix is computed for the integrated ordering"},
        // a cell's own refusal, of its count and level, ends the table
        // with its message (it aborted the run)
        {{"--table", "--n", "5", "--b", "0", "--eff-sigma", "0.5", "--cl", "0.9999999999999999"}, 2,
         "--table: the upper end may lie where the counts pass 1e11"},
        {{"--table", "--n", "5", "--b", "0", "--eff-sigma", "0.5", "--cl", "0.9999999999999999", "--method", "fc,cls"},
         2, "--table: the upper end may lie where the counts pass 1e11"},
    };
    for (const Case& c : cases) {
        const Outcome r = run_fcpoisson(c.args);
        EXPECT_EQ(r.status, c.status) << c.message << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

}  // namespace

// A column every method cannot compute is refused before any cell is
// (a log-normal b = 0 with a spread, Roe-Woodroofe's or the flat-prior
// Bayes's refusals of the estimates), naming the value or the method, and
// nothing is written: a table must not run for minutes and then refuse.
TEST(FcpoissonNuisance, ATableRefusesAColumnBeforeAnyCell) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"--b", "1,0", "--b-sigma", "0.5", "--nuisance", "lognormal"}, "--table: the column b = 0: b_sigma 0.5 needs b > 0"},
        {{"--b", "1,2", "--b-sigma", "0.5", "--method", "fc,rw"}, "--table: the column b = 1: Roe-Woodroofe's conditioning"},
        {{"--b", "1,2", "--eff-sigma", "0.1", "--method", "fc,bayes"}, "--table: the column b = 1: the flat-prior posterior"},
        {{"--b", "1,2", "--eff-sigma", "0.1", "--method", "fc,bayes", "--format", "csv"},
         "--table: the column b = 1: the flat-prior posterior"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"--table", "--cl", "90", "--n", "0:20"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome r = run_fcpoisson(args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << c.message;
    }
}

// --fix fixes the upper ends with an uncertainty too, as the model does
// when asked, and every row and heading says so.
TEST(FcpoissonNuisance, FixWithAnUncertaintyIsTheModelsAndSaysSo) {
    const Outcome r = run_fcpoisson({"--cl", "90", "--format", "csv", "--b-sigma", "1e-9", "--fix", "0", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 2u) << r.out;
    fc::Nuisance u = estimates(2, 1e-9, 1, 0);
    u.fix_uncertain = true;
    const double fixed = fc::poisson_interval(0, u, ninety).upper;
    EXPECT_EQ(number(fields(lines[1])[7]), fixed);
    EXPECT_NEAR(fixed, 1.26515, 1e-5);  // the known background's fixed end
    EXPECT_EQ(fields(lines[1])[8], "true");
    const Outcome text = run_fcpoisson({"--cl", "90", "--b-sigma", "0.5", "--fix", "--table", "--n", "0", "--b", "2"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("(--fix)"), std::string::npos) << text.out;
    const Outcome raw = run_fcpoisson({"--cl", "90", "--format", "csv", "--b-sigma", "1e-9", "0", "2"});
    EXPECT_EQ(fields(lines_of(raw.out).at(1))[8], "false");
    EXPECT_NEAR(number(fields(lines_of(raw.out).at(1))[7]), 1.08050, 1e-5);
}
