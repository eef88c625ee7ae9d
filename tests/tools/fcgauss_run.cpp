/*
 * Runs a tool as a child process with its standard streams sent to scratch files or a pipe, then
 * gathers exit status, output and error, and splits csv output into numbers for the tests.
 * scratch_path makes names unique per process and call; scratch_file writes bytes there and
 * records the path so a static ScratchFiles removes it at exit. run_tool writes the input first,
 * forks and redirects in the child before execv, feeds the pipe from the parent when piece is set,
 * then waits, reads and unlinks its files.
 */
#include "fcgauss_run.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fcgauss_test {

namespace {

std::string scratch_path(const std::string& name) {
    // The atomic counter keeps names distinct across threads; the pid keeps separate test
    // processes apart.
    static std::atomic<int> counter{0};
    return ::testing::TempDir() + "fcgauss_" + std::to_string(getpid()) + "_" + std::to_string(counter++) + "_" + name;
}

std::string bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Stops early when the program has stopped reading.
void feed_in_pieces(int fd, const std::string& bytes, std::size_t piece) {
    // With SIGPIPE ignored, a write after the tool has exited fails with an error instead of
    // killing the test process, and the loop stops at the first short or failed write.
    const auto old_handler = signal(SIGPIPE, SIG_IGN);
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        const std::size_t size = std::min(piece, bytes.size() - at);
        if (write(fd, bytes.data() + at, size) != static_cast<ssize_t>(size)) break;
        usleep(50);
    }
    signal(SIGPIPE, old_handler);
}

}  // namespace

namespace {

// The files the tests asked for, removed when the test program ends.
struct ScratchFiles {
    std::vector<std::string> paths;
    ~ScratchFiles() {
        for (const std::string& path : paths) unlink(path.c_str());
    }
};

}  // namespace

std::string scratch_file(const std::string& name, const std::string& bytes) {
    // Static so its destructor runs at program exit; paths that run_tool already unlinked are
    // listed too, and unlinking them again just fails.
    static ScratchFiles made;
    const std::string path = scratch_path(name);
    std::ofstream(path, std::ios::binary) << bytes;
    made.paths.push_back(path);
    return path;
}

Outcome run_fcgauss(const std::vector<std::string>& args, const Streams& streams) {
    return run_tool(FCGAUSS_BIN, args, streams);
}

Outcome run_tool(const char* program, const std::vector<std::string>& args, const Streams& streams) {
    const std::string in = scratch_file("in", streams.input);
    const std::string out = streams.output_path.empty() ? scratch_path("out") : streams.output_path;
    const std::string err = scratch_path("err");
    std::vector<char*> argv{const_cast<char*>(program)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    int pipe_fds[2] = {-1, -1};
    // If no pipe can be made, the default Outcome with status -1 comes back and no process is
    // started.
    if (streams.piece > 0 && pipe(pipe_fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        const int in_fd = streams.piece > 0 ? pipe_fds[0] : open(in.c_str(), O_RDONLY);
        // The child drops the write end so the tool sees end of file once the parent closes its
        // own.
        if (streams.piece > 0) close(pipe_fds[1]);
        const int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(in_fd, 0);
        dup2(out_fd, 1);
        dup2(err_fd, 2);
        for (int fd : {in_fd, out_fd, err_fd}) close(fd);
        // These run after dup2, so the tool starts with that descriptor closed.
        if (streams.close_input) close(0);
        if (streams.close_output) close(1);
        execv(program, argv.data());
        // Status 127 when execv fails.
        _exit(127);
    }
    if (streams.piece > 0) {
        close(pipe_fds[0]);
        // Fed before waitpid, since the child may block reading until the whole input is written
        // and the write end closed.
        feed_in_pieces(pipe_fds[1], streams.input, streams.piece);
        close(pipe_fds[1]);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    Outcome outcome;
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (streams.output_path.empty()) outcome.out = bytes_of(out);
    outcome.err = bytes_of(err);
    for (const std::string& path : {in, out, err})
        if (path != streams.output_path) unlink(path.c_str());
    return outcome;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::vector<double>> csv_rows(const std::string& csv) {
    std::vector<std::vector<double>> rows;
    const auto lines = lines_of(csv);
    // Starts at 1 to skip the header; strtod turns a field that is not a number into 0.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::vector<double> row;
        std::istringstream fields(lines[i]);
        for (std::string field; std::getline(fields, field, ',');) row.push_back(std::strtod(field.c_str(), nullptr));
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::pair<double, double>> answered_pairs(const std::string& csv) {
    std::vector<std::pair<double, double>> pairs;
    // Assumes every row has at least two fields.
    for (const auto& row : csv_rows(csv)) pairs.emplace_back(row[0], row[1]);
    return pairs;
}

}  // namespace fcgauss_test
