#include "tools/level_list.hpp"

#include "model/numeric/standard_levels.hpp"
#include "tools/decimal_number.hpp"
#include "tools/decimal_order.hpp"

#include <boost/math/constants/constants.hpp>
#include <boost/math/special_functions/erf.hpp>

#include <charconv>
#include <limits>

namespace fctools {

namespace {

constexpr std::string_view sigma_unit = "sigma";

// A level's content, or what is wrong with its text and whether the forms
// a level may take would help to put it right.
struct LevelReading {
    double cl = 0;
    std::string problem;
    bool show_forms = false;
};

LevelReading refused(std::string problem) { return {0, std::move(problem), false}; }
LevelReading refused_form(std::string problem) { return {0, std::move(problem), true}; }

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A percentage's text with its decimal exponent lowered by two, so that
// 68.27 becomes the double nearest 0.6827, rounded once.
DecimalNumber percentage_value(std::string_view text) {
    const auto e = text.find_first_of("eE");
    long long exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view power = text.substr(e + 1);
        if (!power.empty() && power[0] == '+') power.remove_prefix(1);
        const auto [end, error] = std::from_chars(power.data(), power.data() + power.size(), exponent);
        if (error != std::errc{} || end != power.data() + power.size() ||
            exponent < std::numeric_limits<long long>::min() + 2)
            return {0, NumberProblem::out_of_range};
    }
    return read_decimal(std::string(text.substr(0, e)) + "e" + std::to_string(exponent - 2));
}

// The content once the text is known to lie strictly between 0 and 100 %:
// a double may still round it to either end.
LevelReading content_within(double cl) {
    if (cl >= 1) return refused("is too close to 100 % for a double (the highest it holds is 0.9999999999999999)");
    if (cl <= 0) return refused("is too close to 0 for a double");
    return {cl, ""};
}

// A number a double cannot hold is a level too close to 0, or none at
// all; whatever else is wrong with a text, its forms say.
LevelReading unreadable(std::string_view number, NumberProblem problem) {
    if (problem != NumberProblem::out_of_range) return refused_form(problem_text(problem));
    if (number.starts_with('-') || compare_with_power_of_ten(number, 0) > 0)
        return refused("is not strictly between 0 and 100 %");
    return refused("is too close to 0 for a double");
}

LevelReading read_percentage(std::string_view number) {
    const DecimalNumber read = read_decimal(number);
    if (read.problem != NumberProblem::none) return unreadable(number, read.problem);
    if (!(read.value > 0) || compare_with_power_of_ten(number, 2) >= 0)
        return refused("is not strictly between 0 and 100 %");
    // Between 0 and 100, a hundredth of it can only fall below the doubles.
    const DecimalNumber cl = percentage_value(number);
    if (cl.problem != NumberProblem::none) return refused("is too close to 0 for a double");
    return content_within(cl.value);
}

LevelReading read_fraction_or_percentage(std::string_view number) {
    const DecimalNumber read = read_decimal(number);
    if (read.problem != NumberProblem::none) return unreadable(number, read.problem);
    const int against_one = compare_with_power_of_ten(number, 0);
    if (against_one > 0) return read_percentage(number);
    if (against_one == 0) return refused_form("is ambiguous: write 1% for one per cent, or the level wanted");
    if (!(read.value > 0)) return refused("is not strictly between 0 and 100 %");
    return content_within(read.value);
}

// K sigma: the content of mu +- K sigma, erf(K / sqrt 2).
LevelReading read_sigma_multiple(std::string_view multiple) {
    const DecimalNumber k = read_decimal(multiple);
    if (k.problem != NumberProblem::none || !(k.value > 0)) return refused_form("is not a positive multiple of sigma");
    // In long double, so that K / sqrt 2 is not rounded to a double first
    // and 1sigma is the double nearest erf(1 / sqrt 2), the default level.
    const auto k_over_root_two = static_cast<long double>(k.value) * boost::math::constants::one_div_root_two<long double>();
    const auto cl = static_cast<double>(boost::math::erf(k_over_root_two));
    if (cl >= 1) return refused("is too close to 100 % for a double (the most is about 8.37sigma)");
    return content_within(cl);
}

LevelReading read_level(std::string_view item) {
    if (item.ends_with(sigma_unit)) return read_sigma_multiple(item.substr(0, item.size() - sigma_unit.size()));
    if (item.ends_with('%')) return read_percentage(item.substr(0, item.size() - 1));
    return read_fraction_or_percentage(item);
}

std::string level_problem(std::string_view item, const LevelReading& level, const std::string& hint) {
    std::string text = "--cl: " + quoted(item) + " " + level.problem;
    if (!hint.empty()) return text + hint;
    if (level.show_forms)
        text += " (a level is a fraction such as 0.9, a percentage such as 90 or 90%, or a multiple of sigma such "
                "as 2sigma)";
    return text;
}

// The two items joined with a point, when that makes a level.
std::string level_joined(std::string_view left, std::string_view right) {
    if (left.empty() || right.empty()) return "";
    const std::string joined = std::string(left) + "." + std::string(right);
    return read_level(joined).problem.empty() ? joined : "";
}

// When a refused item and its neighbour would make a level joined with a
// point, the comma between them was likely a decimal comma: 0,9.
std::string decimal_comma_hint(const std::vector<std::string_view>& items, std::size_t refused) {
    std::string joined;
    if (refused + 1 < items.size()) joined = level_joined(items[refused], items[refused + 1]);
    if (joined.empty() && refused > 0) joined = level_joined(items[refused - 1], items[refused]);
    return joined.empty() ? "" : " (a decimal comma? write " + joined + ")";
}

std::vector<std::string_view> split_at_commas(std::string_view list) {
    std::vector<std::string_view> items;
    for (std::size_t start = 0;;) {
        const std::size_t comma = list.find(',', start);
        items.push_back(trimmed(list.substr(start, comma - start)));
        if (comma == std::string_view::npos) return items;
        start = comma + 1;
    }
}

}  // namespace

LevelList read_level_list(std::string_view list) {
    LevelList result;
    const std::vector<std::string_view> items = split_at_commas(list);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const LevelReading level = read_level(items[i]);
        if (!level.problem.empty()) {
            result.problem = level_problem(items[i], level, decimal_comma_hint(items, i));
            result.levels.clear();
            return result;
        }
        result.levels.push_back(fc::level_with_content(level.cl));
    }
    return result;
}

// Their alpha, too, is 1 - cl of the double printed, so that a level
// named in --cl gives the same ends as the same level by default.
std::vector<Level> default_levels() {
    std::vector<Level> all;
    for (const Level& level : fc::standard_levels()) all.push_back(fc::level_with_content(level.cl));
    return all;
}

}  // namespace fctools
