/*
 * Sends the gathered text to standard output in one write, and ends the run if that write fails.
 */
#include "tools/output.hpp"

#include "tools/tool_exit.hpp"
#include "textio/fd_write.hpp"

#include <unistd.h>

#include <cstring>

namespace fctools {

void Output::flush() {
    if (text.empty()) return;
    if (const int error = textio::write_all(STDOUT_FILENO, text.data(), text.size()))
        fail(std::string("cannot write the results: ") + std::strerror(error));
    text.clear();
}

}  // namespace fctools
