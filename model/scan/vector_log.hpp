#pragma once

// ln x for a normal positive double, with only integer and IEEE basic
// operations, so that a loop of them vectorises (the C library's log does
// not) and rounds the same on every platform. The reduction and the
// polynomial are those of the classic fdlibm log: x = 2^k m with m in
// [sqrt(1/2), sqrt(2)), ln(m) = f - hfsq + s (hfsq + R(s^2)), s = f / (2 + f),
// error below one unit in the last place.

#include <bit>
#include <cstdint>

namespace fcscan {

inline double vector_log(double x) {
    constexpr std::uint64_t root_half = 0x3fe6a09e667f3bcdull;  // sqrt(1/2)
    constexpr std::uint64_t one = 0x3ff0000000000000ull;
    constexpr double ln2_hi = 6.93147180369123816490e-01, ln2_lo = 1.90821492927058770002e-10;
    constexpr double lg1 = 6.666666666666735130e-01, lg2 = 3.999999999940941908e-01,
                     lg3 = 2.857142874366239149e-01, lg4 = 2.222219843214978396e-01,
                     lg5 = 1.818357216161805012e-01, lg6 = 1.531383769920937332e-01,
                     lg7 = 1.479819860511658591e-01;
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
    // The biased exponent of x / sqrt(1/2), so that m lands in [sqrt(1/2), sqrt(2)).
    const std::uint64_t biased = (bits - root_half + one) >> 52;
    const double m = std::bit_cast<double>(bits + one - (biased << 52));
    // The exponent as a double without an integer conversion: 2^52 + biased, less 2^52 + 1023.
    const double k = std::bit_cast<double>(biased | 0x4330000000000000ull) - (4503599627370496.0 + 1023.0);
    const double f = m - 1;
    const double s = f / (2 + f);
    const double z = s * s, w = z * z;
    const double r = z * (lg1 + w * (lg3 + w * (lg5 + w * lg7))) + w * (lg2 + w * (lg4 + w * lg6));
    const double hfsq = 0.5 * f * f;
    return k * ln2_hi - ((hfsq - (s * (hfsq + r) + k * ln2_lo)) - f);
}

}  // namespace fcscan
