/*
 * Turns texts into an observed count and a background for the Poisson model. read_count_line
 * splits a line into two texts, read_count checks n and then hands b's text to read_background,
 * and each failure becomes a refused CountReading that carries its message. n must be whole as
 * written and no more than fc::poisson_largest_count, and b must be a non-negative number within
 * fc::poisson_largest_background.
 */
#include "tools/count_reading.hpp"

#include "tools/decimal_number.hpp"
#include "tools/decimal_order.hpp"
#include "tools/line_fields.hpp"
#include "model/poisson/poisson.hpp"


namespace fctools {

namespace {

CountReading refusal(std::string problem) { return {CountReading::refused, 0, 0, std::move(problem)}; }

const std::string largest_count = std::to_string(fc::poisson_largest_count);

}  // namespace

BackgroundReading read_background(std::string_view text, std::string_view name) {
    const DecimalNumber b = read_decimal(text);
    const std::string shown = std::string(name) + " " + quoted(text);
    if (b.problem != NumberProblem::none) return {0, shown + " " + problem_text(b.problem) + decimal_comma_hint(text)};
    if (b.value < 0) return {0, shown + " is negative"};
    if (b.value > fc::poisson_largest_background) return {0, shown + " is above " + largest_count};
    return {b.value + 0.0, ""};  // -0 is 0
}

CountReading read_count(std::string_view n_text, std::string_view b_text) {
    const DecimalNumber n = read_decimal(n_text);
    // Only texts that are not numbers at all, or not finite, get the number problem and the
    // decimal-comma hint. An out_of_range text such as 1e400 falls through to the range message
    // below.
    if (n.problem == NumberProblem::not_a_number || n.problem == NumberProblem::not_finite)
        return refusal("n " + quoted(n_text) + " " + problem_text(n.problem) + decimal_comma_hint(n_text));
    // Whole as written, not as rounded: 2.99999999999999999999999 reads as 3.
    if (n.problem != NumberProblem::none || !(n.value >= 0 && n.value <= fc::poisson_largest_count) ||
        !is_whole_as_written(n_text))
        return refusal("n " + quoted(n_text) + " is not a whole number from 0 to " + largest_count);
    const BackgroundReading b = read_background(b_text);
    if (!b.problem.empty()) return refusal(b.problem);
    // The cast is exact, because n has already been checked to be whole and no larger than
    // poisson_largest_count.
    return {CountReading::count, static_cast<std::int64_t>(n.value), b.b, ""};
}

CountReading read_count_line(std::string_view line) {
    const PairLine texts = split_pair_line(line, "n", "b", "3 3.2");
    // A blank or note line comes back as skipped with no problem, so callers pass over it without
    // a message.
    if (texts.kind == PairLine::skipped) return {CountReading::skipped, 0, 0, ""};
    if (texts.kind == PairLine::refused) return refusal(texts.problem);
    return read_count(texts.first, texts.second);
}

}  // namespace fctools
