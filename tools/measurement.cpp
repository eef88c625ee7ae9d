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
    if (!(sigma.value > 0)) return refusal("sigma " + quoted(sigma_text) + " is not positive");
    return {MeasurementReading::measurement, {x.value, sigma.value}, ""};
}

MeasurementReading read_measurement_line(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == '#') return {MeasurementReading::skipped, {}, ""};

    const Fields fields = split_fields(line);
    if (fields.texts.size() != 2) {
        const std::size_t count = fields.texts.size();
        std::string problem = std::to_string(count) + (count == 1 ? " value" : " values") + " where x and sigma belong";
        if (line.find(',') != std::string_view::npos) problem += " (a decimal comma? write 1.2 0.5)";
        return refusal(problem);
    }
    if (fields.stray_comma) return refusal("x and sigma are separated by blanks, tabs or one comma");
    return read_measurement(fields.texts[0], fields.texts[1]);
}

}  // namespace fctools
