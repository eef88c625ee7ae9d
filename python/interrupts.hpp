#pragma once

// Ctrl+C during a long call. Python runs its signal handlers only when
// the interpreter gets control; a loop without the GIL must hand it over
// now and then, or KeyboardInterrupt waits for the whole call.

#include <chrono>

namespace fcpy {

class InterruptWatch {
public:
    // Called without the GIL after each element: at most every few
    // milliseconds takes the GIL and runs the pending signal handlers.
    // True once one of them raised.
    bool signalled();

    // With the GIL held: raises what a handler raised (KeyboardInterrupt
    // for Ctrl+C), if one did.
    void raise_if_signalled() const;

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point next_check_ = Clock::now() + interval;
    bool raised_ = false;

    static constexpr std::chrono::milliseconds interval{5};
};

}  // namespace fcpy
