#include "tools/paper_table.hpp"

#include "tools/decimal_number.hpp"

#include <algorithm>
#include <charconv>
#include <vector>

namespace fctools {

namespace {

constexpr std::size_t gap = 3;

void pad_to(std::string& out, std::size_t line_start, std::size_t column) {
    out.append(column > out.size() - line_start ? column - (out.size() - line_start) : 1, ' ');
}

}  // namespace

// Only the first three decimals of the exact value decide the rounding.
// Written to 40 decimals, the third is the exact one unless the rest are
// 37 nines; but a multiple of 0.001 lies at least a 125th of an ulp from
// every double but itself, far more than 1e-40 for the ends of a table.
std::string two_decimals(double value) {
    char buffer[400];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 40).ptr;
    std::string digits(buffer, end);
    const std::size_t point = digits.find('.');
    const bool up = digits[point + 3] >= '5';
    digits.resize(point + 3);
    if (!up) return digits;
    // Carry from the last digit, skipping the point, and into a new one.
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] == '.') continue;
        if (digits[i] != '9') {
            ++digits[i];
            return digits;
        }
        digits[i] = '0';
    }
    return "1" + digits;
}

void add_paper_table(std::string& out, const std::string& title, std::span<const std::int64_t> ns,
                     std::span<const double> bs, std::span<const fc::Interval> cells) {
    std::vector<std::string> texts(cells.size());
    for (std::size_t k = 0; k < cells.size(); ++k)
        texts[k] = two_decimals(cells[k].lower) + ", " + two_decimals(cells[k].upper);
    std::vector<std::string> heads{"n0 \\ b"};
    for (const double b : bs) {
        heads.emplace_back();
        append_number(heads.back(), b);
    }
    std::vector<std::size_t> widths(bs.size() + 1);
    widths[0] = 6;
    for (const std::int64_t n : ns) widths[0] = std::max(widths[0], std::to_string(n).size());
    for (std::size_t j = 0; j < bs.size(); ++j) {
        widths[j + 1] = heads[j + 1].size();
        for (std::size_t i = 0; i < ns.size(); ++i)
            widths[j + 1] = std::max(widths[j + 1], texts[i * bs.size() + j].size());
    }
    const auto add_line = [&](auto cell_text) {
        const std::size_t line_start = out.size();
        std::size_t column = 0;
        for (std::size_t j = 0; j <= bs.size(); ++j) {
            if (j > 0) pad_to(out, line_start, column);
            out += cell_text(j);
            column += widths[j] + gap;
        }
        out += '\n';
    };
    out += title + "\n";
    add_line([&](std::size_t j) { return j == 0 ? std::string("n0 \\ b") : heads[j]; });
    for (std::size_t i = 0; i < ns.size(); ++i)
        add_line([&](std::size_t j) { return j == 0 ? std::to_string(ns[i]) : texts[i * bs.size() + j - 1]; });
}

}  // namespace fctools
