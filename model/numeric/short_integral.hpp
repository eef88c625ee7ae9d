#pragma once

// The mean of a smooth function over a short stretch [from, from + width]
// by four-point Gauss-Legendre. For a signal far smaller than the
// background, b + mu rounds to a few units of b's last place; an integral
// over mu written as width times this mean keeps mu's own digits, while
// the nodes' rounding moves the slowly varying integrand by nothing that
// shows. Internal to the model.

#include <cmath>

namespace fc {

// A signal this small beside sqrt(b + 1) lies within a thousandth of the
// scale on which the tails' densities change: four nodes then leave an
// error far below a double's.
inline bool short_beside(double mu, double b) { return mu < 1e-3 * std::sqrt(b + 1); }

template <class F>
double mean_over(F f, double from, double width) {
    constexpr double nodes[] = {0.3399810435848563, 0.8611363115940526};
    constexpr double weights[] = {0.6521451548625461, 0.3478548451374538};
    double sum = 0;
    for (int i = 0; i < 2; ++i) {
        const double half_offset = 0.5 * width * nodes[i];
        sum += weights[i] * (f(from + 0.5 * width - half_offset) + f(from + 0.5 * width + half_offset));
    }
    return 0.5 * sum;
}

}  // namespace fc
