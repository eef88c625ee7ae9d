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

// Thrown from inside an element by stop_if_interrupted: the loop stops
// there, and Ctrl+C's KeyboardInterrupt follows.
struct Interrupted {};

// Makes `watch` the one stop_if_interrupted asks, on this thread, while
// it lives: for an element that runs seconds (a coverage or sensitivity
// under an uncertainty), which the model lets its caller check between
// the intervals it solves.
class WatchedElements {
public:
    explicit WatchedElements(InterruptWatch& watch);
    ~WatchedElements();
    WatchedElements(const WatchedElements&) = delete;
    WatchedElements& operator=(const WatchedElements&) = delete;

private:
    InterruptWatch* previous_;
};

// Without the GIL, inside an element: throws Interrupted once Ctrl+C came.
void stop_if_interrupted();

}  // namespace fcpy
