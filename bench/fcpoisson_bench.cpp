// fcpoisson_bench: the speed of the exact Poisson intervals, on one core.
//
//   fcpoisson_bench FCPOISSON [--short] [--runs N]
//
//   - the paper's whole 90 % table, n0 = 0..20 by its 21 backgrounds (0 to
//     5 in steps of 0.5, then 6 to 15), with the fix: fcpoisson --table as
//     a user runs it, from the fork to its end, and the same cells in
//     process;
//   - raw intervals a second, in process, for n0 and b drawn evenly from
//     0..100 and [0, 100] at 90 %;
//   - n0 = b = 10^6 at 90 %, raw and fixed, in process.
// --short runs each once and small, only to show it works.
//
// Exit status: 0 when every run ended with status 0 and gave what it
// should, 1 when one did not, 2 when it could not run. Timings never
// change it.

#include "bench/child_process.hpp"
#include "bench/tool_bench_start.hpp"
#include "bench/timing.hpp"
#include "model/poisson/poisson.hpp"

#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

struct Settings {
    std::string fcpoisson;
    int runs = 5;
    long raw_intervals = 20000;
};

[[noreturn]] void usage() {
    std::fputs("usage: fcpoisson_bench FCPOISSON [--short] [--runs N]\n", stderr);
    std::exit(2);
}

Settings read_settings(int argc, char** argv) {
    Settings s;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--short") {
            s.runs = 1;
            s.raw_intervals = 200;
        } else if (arg == "--runs" && i + 1 < argc) {
            s.runs = std::atoi(argv[++i]);
            if (s.runs <= 0) usage();
        } else if (arg[0] != '-' && s.fcpoisson.empty()) {
            s.fcpoisson = arg;
        } else {
            usage();
        }
    }
    s.fcpoisson = bench::program_path(s.fcpoisson);
    if (s.fcpoisson.empty()) usage();
    return s;
}

std::vector<double> paper_backgrounds() {
    std::vector<double> bs;
    for (int i = 0; i <= 10; ++i) bs.push_back(0.5 * i);
    for (int b = 6; b <= 15; ++b) bs.push_back(b);
    return bs;
}

// Keeps the compiler from dropping a computation whose result is unused.
volatile double sink = 0;

int time_table(const Settings& s, const std::string& dir) {
    int status = 0;
    const std::string out = dir + "/table.txt";
    bench::Timings tool, cpu;
    for (int i = 0; i < s.runs; ++i) {
        const bench::Ended e = bench::run_program(
            {s.fcpoisson, "--table", "--cl", "90", "--n", "0:20", "--b", "0:5:0.5,6:15"}, dir, "/dev/null", out);
        tool.add(e.seconds);
        cpu.add(e.user_seconds + e.system_seconds);
        // The settings line and a blank one, the title, the heads and 21 rows.
        constexpr long table_lines = 25;
        if (e.status != 0 || bench::lines_in(out) != table_lines) {
            std::printf("table run %d: exit status %d, %ld lines of %ld  <--\n", i + 1, e.status, bench::lines_in(out),
                        table_lines);
            status = 1;
        }
    }
    const fc::Level level = fc::level_with_content(0.9);
    bench::Timings inside;
    for (int i = 0; i < s.runs; ++i) {
        const double start = bench::now_seconds();
        for (int n = 0; n <= 20; ++n)
            for (const double b : paper_backgrounds()) sink = sink + fc::poisson_interval(n, b, level).upper;
        inside.add(bench::now_seconds() - start);
    }
    std::printf("90%% table, 21 x 21 cells with the fix (target 1 s): fcpoisson --table best of %d %.3f s "
                "(median %.3f s, CPU %.3f s); in process %.3f s (median %.3f s)\n",
                s.runs, tool.best(), tool.median(), cpu.best(), inside.best(), inside.median());
    std::remove(out.c_str());
    return status;
}

void time_raw_intervals(const Settings& s) {
    std::mt19937_64 random(20261212);
    std::uniform_int_distribution<std::int64_t> count(0, 100);
    std::uniform_real_distribution<double> background(0, 100);
    std::vector<std::pair<std::int64_t, double>> pairs(s.raw_intervals);
    for (auto& [n, b] : pairs) n = count(random), b = background(random);
    const fc::Level level = fc::level_with_content(0.9);
    bench::Timings raw;
    for (int i = 0; i < s.runs; ++i) {
        const double start = bench::now_seconds();
        for (const auto& [n, b] : pairs) sink = sink + fc::poisson_interval(n, b, level, fc::UpperEnd::raw).upper;
        raw.add(bench::now_seconds() - start);
    }
    std::printf("raw intervals, n0 in 0..100, b in [0, 100], 90%%, %ld of them (target 10000/s): "
                "best %.0f/s (median %.0f/s)\n",
                s.raw_intervals, s.raw_intervals / raw.best(), s.raw_intervals / raw.median());
}

void time_million(const Settings& s) {
    const fc::Level level = fc::level_with_content(0.9);
    for (const fc::UpperEnd upper : {fc::UpperEnd::raw, fc::UpperEnd::fixed}) {
        bench::Timings t;
        fc::Interval interval{};
        for (int i = 0; i < s.runs; ++i) {
            const double start = bench::now_seconds();
            interval = fc::poisson_interval(1'000'000, 1e6, level, upper);
            t.add(bench::now_seconds() - start);
        }
        std::printf("n0 = b = 10^6, 90%%, %s (target 50 ms): best %.2f ms (median %.2f ms), [%.6f, %.6f]\n",
                    upper == fc::UpperEnd::raw ? "raw" : "fixed", 1e3 * t.best(), 1e3 * t.median(), interval.lower,
                    interval.upper);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const Settings s = read_settings(argc, argv);
    const std::string dir = bench::start_tool_bench("fcpoisson_bench", s.fcpoisson);

    const int status = time_table(s, dir);
    time_raw_intervals(s);
    time_million(s);
    rmdir(dir.c_str());
    return status;
}
