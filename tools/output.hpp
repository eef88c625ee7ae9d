#pragma once

// Standard output, gathered into large writes; a write that fails ends
// the run with could_not_run.

#include <string>

namespace fctools {

class Output {
public:
    std::string text;

    void flush();
    void flush_when_full() {
        if (text.size() >= 1 << 16) flush();
    }
};

}  // namespace fctools
