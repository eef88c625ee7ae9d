// The tools' number texts: every number the shortest text that reads
// back to the same double, in results, echoed values and the model's
// messages alike.

#include "tools/decimal_number.hpp"
#include "tools/model_message.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>

namespace {

// Builds the text in a fresh string, so each case compares the whole output of append_number.
std::string number_text(double value) {
    std::string out;
    fctools::append_number(out, value);
    return out;
}

// Each expected text is the shortest one that reads back. 1.2911007671767938e-07 keeps all 17
// digits, exponents drop the "+" and leading zeros, and -0 keeps its sign.
TEST(NumberTexts, ShortestTextHasNoPaddedExponent) {
    const std::pair<double, const char*> cases[] = {
        {1e-4, "1e-4"},
        {1e-7, "1e-7"},
        {-1e6, "-1e6"},
        {1e300, "1e300"},
        {1.2911007671767938e-07, "1.2911007671767938e-7"},
        {5e-324, "5e-324"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e308"},
        {0.001, "0.001"},
        {1000, "1000"},
        {1e21, "1e21"},
        {0.0, "0"},
        {-0.0, "-0"},
        {2.5, "2.5"},
        {123456789012345680, "123456789012345680"},
    };
    // Both directions are checked: the tool's text must match, and the expected text must itself
    // parse to the value. The second check cannot tell -0 from 0, so the sign rests on the first.
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(number_text(value), text) << value;
        EXPECT_EQ(std::strtod(text, nullptr), value) << text;
    }
}

// Only bare numbers are shortened: 9.9999999999999995e-08 becomes 1e-7 and 1e+308 becomes 1e308.
// Quoted values, even an unclosed quote, stay as typed, and so do dotted versions, "1e" without
// digits and numbers already at their shortest.
TEST(NumberTexts, ModelMessagesGetTheShortestNumbers) {
    const std::pair<const char*, const char*> cases[] = {
        {"eff 9.9999999999999995e-08 outside 1e-6 to 1e6", "eff 1e-7 outside 1e-6 to 1e6"},
        {"b_sigma 0.10000000000000001 above 10 b", "b_sigma 0.1 above 10 b"},
        {"the coverage at mu = 2.0000000000000004 reaches", "the coverage at mu = 2.0000000000000004 reaches"},
        {"n0 10001 outside 0 to 1e4 (with an uncertainty)", "n0 10001 outside 0 to 1e4 (with an uncertainty)"},
        {"counts 0 and 17592186044421 tie", "counts 0 and 17592186044421 tie"},
        {"b_sigma -1.0000000000000001e-300 is negative", "b_sigma -1e-300 is negative"},
        {"x \"0.10000000000000001\" as typed", "x \"0.10000000000000001\" as typed"},
        {"an unclosed \"0.10000000000000001", "an unclosed \"0.10000000000000001"},
        {"version 1.2.30000000000000004", "version 1.2.30000000000000004"},
        {"end 1e", "end 1e"},
        {"background 1e+308 outside 0 to 1e+05", "background 1e308 outside 0 to 1e5"},
        {"yield 1e-09 outside 1e-06 to 1e+06", "yield 1e-9 outside 1e-6 to 1e6"},
        {"b 100000 outside 0 to 1e4", "b 100000 outside 0 to 1e4"},
        {"", ""},
    };
    for (const auto& [message, want] : cases) EXPECT_EQ(fctools::shortest_numbers(message), want) << message;
}

}  // namespace
