#include "tools/number_ranges.hpp"

#include "tools/decimal_number.hpp"

#include <charconv>
#include <cmath>

namespace fctools {

namespace {

// The double nearest the 15-digit decimal nearest value.
double to_15_digits(double value) {
    char buffer[40];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15).ptr;
    return read_decimal(std::string_view(buffer, end - buffer)).value;
}

// Adds the values of one item, or says what is wrong with it.
std::string add_item(std::vector<double>& values, std::string_view item) {
    double parts[3] = {0, 0, 1};
    std::size_t count = 0;
    for (std::size_t start = 0;; ++count) {
        const std::size_t colon = item.find(':', start);
        const std::string_view text = item.substr(start, colon - start);
        if (count == 3) return "more than three parts";
        const DecimalNumber number = read_decimal(text);
        if (number.problem != NumberProblem::none) return quoted(text) + " " + problem_text(number.problem);
        parts[count] = number.value + 0.0;  // -0 is 0
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    if (count == 0) {
        values.push_back(parts[0]);
        return "";
    }
    const double from = parts[0], to = parts[1], step = parts[2];
    if (!(step > 0)) return "its step is not positive";
    if (to < from) return "its end lies below its start";
    // A step too small for from to move, or too many values, never ends.
    const double steps = std::floor((to - from) / step * (1 + 1e-12));
    if (!(steps < static_cast<double>(most_range_values)) || values.size() + steps >= most_range_values)
        return "more than " + std::to_string(most_range_values) + " values";
    // The slack above lets a step land on B through rounding (0.3 / 0.1 is
    // 2.9999999999999996); a value past B is no step of the range.
    values.push_back(from);
    for (double i = 1; i <= steps; ++i) {
        const double value = to_15_digits(from + i * step);
        if (value > to) break;
        values.push_back(value);
    }
    return "";
}

}  // namespace

RangeList read_ranges(std::string_view list, std::string_view name) {
    RangeList result;
    for (std::size_t start = 0;;) {
        const std::size_t comma = list.find(',', start);
        const std::string_view item = list.substr(start, comma - start);
        const std::string problem = add_item(result.values, item);
        if (!problem.empty()) {
            result.problem = std::string(name) + ": " + quoted(item) + ": " + problem +
                             " (a list is A, A:B or A:B:STEP, separated by commas)";
            return result;
        }
        if (comma == std::string_view::npos) return result;
        start = comma + 1;
    }
}

}  // namespace fctools
