#pragma once

// The pieces every tool's option reading shares.

#include <string_view>

namespace fctools {

// "--cl" or "--cl=LIST".
bool is_option(std::string_view arg, std::string_view name);

// An option's value: the rest of "--cl=LIST", or the next argument (a
// usage error when there is none).
const char* option_value(int argc, char** argv, int& i, std::string_view name);

// A minus sign followed by a number (-1.5, -inf) is a value, not an
// option; so is one that starts a pair or a list ("-0.8,1.0", "-0:2").
bool looks_like_option(std::string_view arg);

}  // namespace fctools
