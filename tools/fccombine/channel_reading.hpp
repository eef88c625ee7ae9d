#pragma once

// A channel as fccombine reads it, from an argument or a line of a file:
// n,b or n,b,w or n,b,w,b_sigma,w_sigma (w 1, the sigmas 0 unless given),
// the values separated by commas or blanks.

#include "model/combine/combine.hpp"

#include <string>
#include <string_view>

namespace fctools {

struct ChannelReading {
    enum Kind { read, skipped, refused } kind = refused;
    fc::Channel channel;
    std::string problem;  // "count -1 is negative", when refused
};

ChannelReading read_channel(std::string_view text);

}  // namespace fctools
