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

namespace {

std::string interval_text(const fc::Interval& interval) {
    return two_decimals(interval.lower) + ", " + two_decimals(interval.upper);
}

}  // namespace

TextGrid interval_grid(std::string corner, std::span<const std::int64_t> ns, std::span<const double> bs,
                       std::span<const fc::Interval> cells) {
    TextGrid grid{std::move(corner), {}, {}, {}};
    for (const double b : bs) {
        grid.heads.emplace_back();
        append_number(grid.heads.back(), b);
    }
    for (const std::int64_t n : ns) grid.labels.push_back(std::to_string(n));
    for (const fc::Interval& cell : cells) grid.cells.push_back(interval_text(cell));
    return grid;
}

void add_text_grid(std::string& out, const std::string& title, const TextGrid& grid) {
    const std::size_t columns = grid.heads.size();
    std::vector<std::size_t> widths(columns + 1);
    widths[0] = grid.corner.size();
    for (const std::string& label : grid.labels) widths[0] = std::max(widths[0], label.size());
    for (std::size_t j = 0; j < columns; ++j) {
        widths[j + 1] = grid.heads[j].size();
        for (std::size_t i = 0; i < grid.labels.size(); ++i)
            widths[j + 1] = std::max(widths[j + 1], grid.cells[i * columns + j].size());
    }
    const auto add_line = [&](auto cell_text) {
        const std::size_t line_start = out.size();
        std::size_t column = 0;
        for (std::size_t j = 0; j <= columns; ++j) {
            if (j > 0) pad_to(out, line_start, column);
            out += cell_text(j);
            column += widths[j] + gap;
        }
        out += '\n';
    };
    out += title + "\n";
    add_line([&](std::size_t j) { return j == 0 ? grid.corner : grid.heads[j - 1]; });
    for (std::size_t i = 0; i < grid.labels.size(); ++i)
        add_line([&](std::size_t j) { return j == 0 ? grid.labels[i] : grid.cells[i * columns + j - 1]; });
}

void add_paper_table(std::string& out, const std::string& title, std::span<const std::int64_t> ns,
                     std::span<const double> bs, std::span<const fc::Interval> cells) {
    add_text_grid(out, title, interval_grid("n0 \\ b", ns, bs, cells));
}

}  // namespace fctools
