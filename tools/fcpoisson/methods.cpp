/*
 * Turns a comma-separated --method list into fc::Method values, and lays out each row's method and
 * fix columns. method_names and methods are parallel arrays. method_name and method_code index
 * method_names by the enum's integer value, so both rely on the enum keeping that order.
 * add_method_row writes a row in a fixed order: cl, then the method code when method_in_rows
 * holds, then the row's values, then 1 or 0 for the fix when fix_in_rows holds.
 */
#include "tools/fcpoisson/methods.hpp"

#include "tools/decimal_number.hpp"
#include "tools/tool_exit.hpp"

#include <algorithm>
#include <string>

namespace fctools {

namespace {

// In the order of fc::Method.
constexpr const char* method_names[] = {"fc", "rw", "cls", "bayes"};
constexpr fc::Method methods[] = {fc::Method::fc, fc::Method::rw, fc::Method::cls, fc::Method::bayes};

}  // namespace

std::vector<fc::Method> read_methods(std::string_view list) {
    std::vector<fc::Method> chosen;
    // Running while start <= size gives an empty list, or a list with a trailing comma, an empty
    // name, which is refused as unknown: "fc," fails at its second name.
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        const std::string_view name = list.substr(start, comma - start);
        const auto* known = std::find(std::begin(method_names), std::end(method_names), name);
        if (known == std::end(method_names))
            fail_usage("--method: " + quoted(name) + " is none of fc, rw, cls and bayes");
        const fc::Method method = methods[known - std::begin(method_names)];
        // A repeat such as "fc,rw,fc" ends the run with a usage error.
        if (std::find(chosen.begin(), chosen.end(), method) != chosen.end())
            fail_usage("--method: " + quoted(name) + " given twice");
        chosen.push_back(method);
        start = comma + 1;
    }
    return chosen;
}

const char* method_name(fc::Method method) { return method_names[static_cast<int>(method)]; }

Column method_column() { return {"method", false, method_names}; }

// The code is the same integer that method_name uses to index method_names.
double method_code(fc::Method method) { return static_cast<double>(static_cast<int>(method)); }

namespace {

constexpr const char* fix_names[] = {"false", "true"};

}  // namespace

Column method_fix_column() { return {"fix", false, fix_names, true}; }

bool row_fixed(const PoissonOptions& options, fc::Method method, const fc::Nuisance& estimates) {
    return method == fc::Method::fc && fc::upper_ends_fixed(estimates, options.upper);
}

bool method_in_rows(const PoissonOptions& options) {
    return options.methods_given || options.mode == Mode::expected;
}

bool fix_in_rows(const PoissonOptions& options) {
    return (method_in_rows(options) || options.nuisance.given) && has_fc(options);
}

void add_method_row(std::vector<double>& rows, const PoissonOptions& options, fc::Method method, double cl,
                    std::initializer_list<double> values, bool fixed) {
    rows.push_back(cl);
    if (method_in_rows(options)) rows.push_back(method_code(method));
    rows.insert(rows.end(), values);
    if (fix_in_rows(options)) rows.push_back(fixed ? 1.0 : 0.0);
}

}  // namespace fctools
