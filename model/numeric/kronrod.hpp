#pragma once

// Gauss-Kronrod pairs over [-1, 1]: a Kronrod rule and the Gauss rule on
// its even nodes, whose difference bounds the Kronrod rule's error where
// the integrand is smooth. The 15-point rule is Boost's; the 7-point one,
// exact to degree 10 with its 3-point Gauss rule exact to degree 5, serves
// a part of an integral whose small weight needs no more, where each node
// is dear.

#include <boost/math/quadrature/gauss.hpp>
#include <boost/math/quadrature/gauss_kronrod.hpp>

#include <cstddef>
#include <vector>

namespace fc {

// Nodes from 0 up; gauss[i / 2] weighs node i for even i.
struct KronrodPair {
    std::vector<double> x, kronrod, gauss;
};

inline const KronrodPair& kronrod_7() {
    static const KronrodPair pair{
        {0.0, 0.4342437493468025580, 0.7745966692414833770, 0.9604912687080202834},
        {0.4509165386584741423, 0.4013974147759622229, 0.2684880898683334407, 0.1046562260264672652},
        {8.0 / 9, 5.0 / 9}};
    return pair;
}

inline const KronrodPair& kronrod_15() {
    static const KronrodPair pair = [] {
        using Kronrod = boost::math::quadrature::gauss_kronrod<double, 15>;
        using Gauss = boost::math::quadrature::gauss<double, 7>;
        const auto& x = Kronrod::abscissa();
        const auto& k = Kronrod::weights();
        const auto& g = Gauss::weights();
        return KronrodPair{{x.begin(), x.end()}, {k.begin(), k.end()}, {g.begin(), g.end()}};
    }();
    return pair;
}

}  // namespace fc
