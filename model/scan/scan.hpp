// The scan family: Feldman-Cousins critical values of a binned Poisson fit over a grid of shape nodes and a fitted amplitude,
// from pseudo-experiments drawn on counter-based random streams, and the observed statistic they are compared with.
// It depends on nothing else in model/ (and on no I/O): the standard library, and a BLAS for the fit without an amplitude.
#pragma once

#include "model/scan/critical_value.hpp"
#include "model/scan/fit.hpp"
#include "model/scan/scan_model.hpp"
