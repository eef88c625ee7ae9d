/*
 * Reads one channel from a line or an argument. split_line accepts two, three or five fields, each
 * field is read as a decimal under the name of its role, and then range checks run in field order,
 * count first. Fields that are not given keep their defaults, yield 1 and both sigmas 0, and the
 * result is an fc::Channel with any negative zero made 0.
 */
#include "tools/fccombine/channel_reading.hpp"

#include "tools/decimal_number.hpp"
#include "tools/line_fields.hpp"

#include <cmath>

namespace fctools {

namespace {

struct Value {
    double value = 0;
    std::string problem;
};

Value read_value(std::string_view text, const char* name) {
    const DecimalNumber number = read_decimal(text);
    if (number.problem != NumberProblem::none)
        return {0, std::string(name) + " " + quoted(text) + " " + problem_text(number.problem) + decimal_comma_hint(text)};
    return {number.value, ""};
}

ChannelReading refused(std::string problem) { return {ChannelReading::refused, {}, std::move(problem)}; }

}  // namespace

ChannelReading read_channel(std::string_view text) {
    const LineValues line = split_line(text, {2, 3, 5}, "n,b or n,b,w or n,b,w,b_sigma,w_sigma", "3,1.2,0.8");
    if (line.kind == LineValues::skipped) return {ChannelReading::skipped, {}, ""};
    if (line.kind == LineValues::refused) return refused(line.problem);
    // names is indexed by field position, so it must stay in the order of a line's fields.
    static constexpr const char* names[] = {"count", "background", "yield", "b_sigma", "w_sigma"};
    // These are the defaults for fields a shorter line leaves out: with "3,1.2" the yield stays 1
    // and both sigmas stay 0.
    double values[5] = {0, 0, 1, 0, 0};
    for (std::size_t k = 0; k < line.texts.size(); ++k) {
        const Value v = read_value(line.texts[k], names[k]);
        if (!v.problem.empty()) return refused(v.problem);
        values[k] = v.value;
    }
    const std::string count_text = quoted(line.texts[0]);
    if (values[0] < 0) return refused("count " + count_text + " is negative");
    // The check is made on the double, so 2.5 is refused, while a text that reads as exactly 3
    // passes.
    if (values[0] != std::floor(values[0])) return refused("count " + count_text + " is not a whole number");
    // After this bound and the floor check, the cast to std::int64_t below is exact.
    if (values[0] > static_cast<double>(fc::combined_largest_count))
        return refused("count " + count_text + " is above " + std::to_string(fc::combined_largest_count));
    if (values[1] < 0) return refused("background " + quoted(line.texts[1]) + " is negative");
    // A yield of 0 is refused, while sigmas of 0 are accepted.
    if (values[2] <= 0) return refused("yield " + quoted(line.texts[2]) + " is not above 0");
    for (std::size_t k = 3; k < line.texts.size(); ++k)
        if (values[k] < 0) return refused(std::string(names[k]) + " " + quoted(line.texts[k]) + " is negative");
    // -0 is 0
    return {ChannelReading::read,
            {static_cast<std::int64_t>(values[0]), values[1] + 0.0, values[2], values[3] + 0.0, values[4] + 0.0},
            ""};
}

}  // namespace fctools
