/*
 * Finds the benchmarked program's absolute path, counts an output file's lines, and starts a tool
 * benchmark by pinning the process to its current CPU, making a scratch directory under /tmp and
 * printing a heading with the load average.
 */
#include "bench/tool_bench_start.hpp"

#include <sched.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace bench {

std::string program_path(const std::string& given) {
    // An empty or non-executable path gives "", which callers treat as unusable.
    if (given.empty() || access(given.c_str(), X_OK) != 0) return "";
    char* absolute = realpath(given.c_str(), nullptr);
    if (!absolute) return "";
    std::string path = absolute;
    std::free(absolute);
    return path;
}

long lines_in(const std::string& path) {
    std::ifstream in(path);
    long lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines;
}

std::string start_tool_bench(const std::string& name, const std::string& program) {
    cpu_set_t one;
    CPU_ZERO(&one);
    // If sched_getcpu fails (-1), CPU 0 is pinned instead; a failed pin only warns.
    CPU_SET(sched_getcpu() < 0 ? 0 : sched_getcpu(), &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0) std::perror((name + ": sched_setaffinity").c_str());

    std::string dir = "/tmp/" + name + "_XXXXXX";
    // mkdtemp fills in the XXXXXX in place, so dir then names the directory made.
    if (!mkdtemp(dir.data())) {
        std::perror((name + ": mkdtemp").c_str());
        std::exit(2);
    }
    std::printf("%s: %s, on one CPU\n", name.c_str(), program.c_str());
    std::ifstream load("/proc/loadavg");
    std::string l1, l5, l15;
    // Without /proc/loadavg the three fields print empty.
    load >> l1 >> l5 >> l15;
    std::printf("load average: %s %s %s\n", l1.c_str(), l5.c_str(), l15.c_str());
    return dir;
}

}  // namespace bench
