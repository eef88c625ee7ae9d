// The coverage picture of docs/combine.md: two channels, b = (1, 2) and
// w = (1, 1), against the single channel that carries all their signal
// and background (b = 3, w = 2), at 90 %, from mu = 0 to 4 in steps of
// 0.01. A command, run by hand: prints mu, the two channels' coverage and
// the single channel's, as csv.

#include "model/combine/combine.hpp"

#include <cstdio>

int main() {
    const fc::Level level = fc::level_with_content(0.9);
    const fc::CombinedCoverage two({{0, 1, 1}, {0, 2, 1}}, level, 4.0);
    const fc::CombinedCoverage one({{0, 3, 2}}, level, 4.0);
    if (std::printf("mu,two_channels,one_channel\n") < 0) return 1;
    for (int k = 0; k <= 400; ++k) {
        const double mu = 0.01 * k;
        if (std::printf("%.2f,%.10f,%.10f\n", mu, two.at(mu), one.at(mu)) < 0) return 1;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
