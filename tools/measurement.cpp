/*
 * Turns the texts of x and sigma into a Measurement, or into a refusal whose message names the
 * value and quotes its text. read_measurement_line splits the line with split_pair_line first; a
 * skipped or refused line comes back as such without any number being read.
 */
#include "tools/measurement.hpp"

#include "tools/decimal_number.hpp"
#include "tools/line_fields.hpp"

#include <cmath>

namespace fctools {

namespace {

MeasurementReading refusal(std::string problem) { return {MeasurementReading::refused, {}, std::move(problem)}; }

}  // namespace

MeasurementReading read_measurement(std::string_view x_text, std::string_view sigma_text) {
    const DecimalNumber x = read_decimal(x_text);
    if (x.problem != NumberProblem::none)
        return refusal("x " + quoted(x_text) + " " + problem_text(x.problem) + decimal_comma_hint(x_text));
    const DecimalNumber sigma = read_decimal(sigma_text);
    if (sigma.problem != NumberProblem::none)
        return refusal("sigma " + quoted(sigma_text) + " " + problem_text(sigma.problem) + decimal_comma_hint(sigma_text));
    // The negated test refuses 0 and every negative value, -0 among them, since -0 > 0 is false.
    if (!(sigma.value > 0)) return refusal("sigma " + quoted(sigma_text) + " is not positive");
    return {MeasurementReading::measurement, {x.value, sigma.value}, ""};
}

MeasurementReading read_measurement_line(std::string_view line) {
    const PairLine texts = split_pair_line(line, "x", "sigma", "1.2 0.5");
    if (texts.kind == PairLine::skipped) return {MeasurementReading::skipped, {}, ""};
    if (texts.kind == PairLine::refused) return refusal(texts.problem);
    return read_measurement(texts.first, texts.second);
}

}  // namespace fctools
