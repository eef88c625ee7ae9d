// The coverage against the true mu for eff = 1 +- 0.2 (Gaussian), b = 0,
// at 90 %: with the uncertainty (the estimate drawn about the truth) at
// the means given, or, with `known`, today's known-efficiency coverage on
// a grid of 0.005. Writes "mu,coverage" lines for docs/nuisance_coverage.gp;
// a command, run by hand (the uncertain curve takes some seconds).

#include "model/poisson/poisson.hpp"
#include "model/nuisance/nuisance.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    const fc::Level level = fc::level_with_content(0.9);
    if (argc == 2 && std::strcmp(argv[1], "known") == 0) {
        const fc::PoissonCoverage known(0.0, level, fc::UpperEnd::fixed, 6.0);
        for (int i = 0; i <= 1200; ++i)
            if (std::printf("%.3f,%.9f\n", i * 0.005, known.at(i * 0.005)) < 0) return 1;
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    fc::Nuisance truth;
    truth.eff_sigma = 0.2;
    const fc::NuisanceCoverage coverage(truth, level);
    for (int i = 1; i < argc; ++i) {
        const double mu = std::atof(argv[i]);
        if (std::printf("%g,%.9f\n", mu, coverage.at(mu)) < 0 || std::fflush(stdout) != 0) return 1;
    }
    return 0;
}
