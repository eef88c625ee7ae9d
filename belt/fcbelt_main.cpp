// fcbelt: computes the Feldman-Cousins belt for a Gaussian mean >= 0 and
// writes the table the program reads, or checks an existing table against
// the exact belt.
//
//   fcbelt search belt/fc_grid.txt                 search the grid (long), store it
//   fcbelt write belt/fc_grid.txt > data/fc_tab10.dat   the table on a stored grid
//   fcbelt verify FILE          errors of FILE against the exact belt, its
//                               coverage; exit status 1 when a target is missed
//   fcbelt plot-data FILE DIR   data for the pictures (belt/plot.sh)

#include "belt/accuracy.hpp"
#include "belt/coverage.hpp"
#include "belt/grid_search.hpp"
#include "belt/plot_data.hpp"
#include "belt/table_file.hpp"
#include "textio/fd_write.hpp"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace {

using namespace fcbelt;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Every piece of output goes through here: a write that fails ends the
// run with status 1, so that a table or report cut short by a full disk
// or a closed stream is never taken for a whole one.
void write_text(int fd, const std::string& text, const char* what) {
    if (const int error = textio::write_all(fd, text.data(), text.size()))
        throw std::runtime_error(std::string("cannot write ") + what + ": " + std::strerror(error));
}

// printf into a string.
[[gnu::format(printf, 2, 3)]] void append(std::string& out, const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    out += line;
}

// "90.00% upper": the level's name, then which end.
std::string column_name(int k) { return std::string(levels()[k / 2].name) + (k % 2 ? " upper" : " lower"); }

std::string accuracy_text(const TableAccuracy& accuracy) {
    std::string out;
    char left[32], near[32];
    std::snprintf(left, sizeof left, "|error| [%g, %g]", near_range.from, near_split);
    std::snprintf(near, sizeof near, "|error| [%g, %g]", near_split, near_range.to);
    append(out, "%-13s %17s %9s %17s %9s %20s %10s\n", "column", left, "at x0", near, "at x0",
                 "rel. error [10, max]", "at x0");
    for (int k = 0; k < end_count; ++k)
        append(out, "%-13s %17.3e %9.4f %17.3e %9.4f %20.3e %10.4g\n", column_name(k).c_str(),
                     accuracy.left[k].worst, accuracy.left[k].at, accuracy.near[k].worst, accuracy.near[k].at,
                     accuracy.far[k].worst, accuracy.far[k].at);
    append(out, "%-13s %17.3e %9s %17.3e %9s %20.3e\n", "all", worst_of(accuracy.left), "",
                 worst_of(accuracy.near), "", worst_of(accuracy.far));
    append(out, "%-13s %17.1e %9s %17.1e %9s %20.1e\n", "target", near_tolerance, "", near_tolerance, "",
                 far_tolerance);
    append(out, "lowest lower end %.3e at x0 = %.7g (target: not below %.0e)\n", accuracy.deepest.worst,
                 accuracy.deepest.at, -dip_tolerance);
    append(out, "check points with a lower end above its upper end: %d\n", accuracy.disordered);
    return out;
}

std::vector<CheckPoint> search_points() {
    std::vector<CheckPoint> near = check_points(near_range);
    const std::vector<CheckPoint> kinks = kink_points(401);
    near.insert(near.end(), kinks.begin(), kinks.end());
    return near;
}

// The long search: its grid is stored, and the table written from it.
int search(const std::string& grid_path) {
    // Refused now rather than after minutes of searching.
    std::FILE* probe = std::fopen(grid_path.c_str(), "a");
    if (!probe || std::fclose(probe) != 0) throw std::runtime_error("cannot write " + grid_path);
    const auto start = Clock::now();
    SearchReport report;
    const auto grid = search_grid(search_points(), check_points(far_range), &report);
    write_grid_file(grid_path, grid);
    std::string text;
    append(text, "grid search: %d insertions, %d exchanges, %d zooms, %d moves in %d rounds\n", report.insertions,
           report.exchanges, report.zooms, report.moves, report.rounds);
    text += accuracy_text(measure_table(tabulate(grid)));
    append(text, "time: %.1f s\n", seconds_since(start));
    write_text(STDERR_FILENO, text, "the search report");
    return 0;
}

int write_table(const std::string& grid_path) {
    const BeltTable table = tabulate(read_grid_file(grid_path));
    write_text(STDOUT_FILENO, table_text(table, measure_table(table)), "the table");
    return 0;
}

// How often the printed interval holds the true mean, next to the level
// it should hold: a table on a coarse grid of mu, then the largest
// departure over a fine one.
std::string coverage_text(const BeltTable& table) {
    std::string out;
    append(out, "\ncoverage of the printed intervals (sigma = 1), P(lower <= mu <= upper | mu)\n");
    append(out, "%8s", "mu");
    for (const Level& level : levels()) append(out, " %12s", level.name);
    append(out, "\n");
    for (int i = 0; i <= 24; ++i) {
        const double mu = 0.25 * i;
        append(out, "%8.2f", mu);
        for (int k = 0; k < level_count; ++k) append(out, " %12.6f", printed_coverage(table, k, mu));
        append(out, "\n");
    }
    append(out, "%8s", "nominal");
    for (const Level& level : levels()) append(out, " %12.6f", level.cl);
    append(out, "\n%8s", "max dev.");
    for (int k = 0; k < level_count; ++k) {
        double worst = 0;
        for (int i = 0; i <= 600; ++i)
            worst = std::fmax(worst, std::fabs(printed_coverage(table, k, 0.01 * i) - levels()[k].cl));
        append(out, " %12.2e", worst);
    }
    append(out, "   (mu from 0 to 6 in steps of 0.01; x below %g not counted)\n", lowest_measurement);
    return out;
}

int verify_table(const std::string& path) {
    const auto start = Clock::now();
    const BeltTable table = read_table_file(path);
    const TableAccuracy accuracy = measure_table(table);
    const bool met = accuracy.meets_targets();
    write_text(STDOUT_FILENO,
               accuracy_text(accuracy) + coverage_text(table) +
                   (met ? "the table meets the target\n" : "THE TABLE MISSES THE TARGET\n"),
               "the report");
    std::string time;
    append(time, "time: %.1f s\n", seconds_since(start));
    write_text(STDERR_FILENO, time, "the time taken");
    return met ? 0 : 1;
}

int plot_data(const std::string& path, const std::string& dir) {
    write_plot_data(read_table_file(path), dir);
    return 0;
}

int help() {
    write_text(STDOUT_FILENO,
        "fcbelt: computes the Feldman-Cousins confidence belt for the mean mu >= 0\n"
        "of a Gaussian with sigma = 1 and writes the table norvex reads, or checks\n"
        "a table against the exact belt. For intervals at any x, sigma and level\n"
        "without a table, use fcgauss.\n"
        "\n"
        "usage: fcbelt search GRID\n"
        "           search the 62 grid values (minutes: run it under nice) and\n"
        "           store them in GRID, e.g. belt/fc_grid.txt\n"
        "       fcbelt write GRID > data/fc_tab10.dat\n"
        "           the table on the grid stored in GRID, to standard output; its\n"
        "           accuracy on standard error\n"
        "       fcbelt verify FILE\n"
        "           the errors of FILE's interpolation against the exact belt and\n"
        "           the coverage of its intervals; exit status 1 when it misses\n"
        "           the target\n"
        "       fcbelt plot-data FILE DIR\n"
        "           the data for the pictures (belt/plot.sh) into DIR\n"
        "       fcbelt --help\n"
        "           this text\n"
        "\n"
        "Exit status: 0 on success, 1 when a table misses the target or a file\n"
        "cannot be read or written, 2 for a usage error.\n",
        "the help");
    return 0;
}

// What goes wrong is told on standard error; when even that cannot be
// written, the exit status alone says it.
void tell(const std::string& text) { static_cast<void>(textio::write_all(STDERR_FILENO, text.data(), text.size())); }

int usage() {
    tell("usage: fcbelt search GRID                 (long: run it under nice)\n"
         "       fcbelt write GRID > data/fc_tab10.dat\n"
         "       fcbelt verify FILE\n"
         "       fcbelt plot-data FILE DIR\n"
         "       fcbelt --help\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const std::string command = argc > 1 ? argv[1] : "";
        if ((command == "--help" || command == "-h") && argc == 2) return help();
        if (command == "search" && argc == 3) return search(argv[2]);
        if (command == "write" && argc == 3) return write_table(argv[2]);
        if (command == "verify" && argc == 3) return verify_table(argv[2]);
        if (command == "plot-data" && argc == 4) return plot_data(argv[2], argv[3]);
        return usage();
    } catch (const std::exception& e) {
        tell(std::string("fcbelt: ") + e.what() + "\n");
        return 1;
    }
}
