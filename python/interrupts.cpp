#include "python/interrupts.hpp"

#include <pybind11/pybind11.h>

namespace fcpy {

bool InterruptWatch::signalled() {
    if (raised_) return true;
    const Clock::time_point now = Clock::now();
    if (now < next_check_) return false;
    next_check_ = now + interval;
    pybind11::gil_scoped_acquire acquire;
    // Only the main thread runs handlers; elsewhere this returns 0. The
    // exception stays set until raise_if_signalled throws it.
    raised_ = PyErr_CheckSignals() != 0;
    return raised_;
}

void InterruptWatch::raise_if_signalled() const {
    if (raised_) throw pybind11::error_already_set();
}

namespace {

thread_local InterruptWatch* watched = nullptr;

}  // namespace

WatchedElements::WatchedElements(InterruptWatch& watch) : previous_(watched) { watched = &watch; }

WatchedElements::~WatchedElements() { watched = previous_; }

void stop_if_interrupted() {
    if (watched && watched->signalled()) throw Interrupted{};
}

}  // namespace fcpy
