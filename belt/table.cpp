/*
 * Builds the tool's copy of the belt and interpolates it exactly as the program does. belt_row
 * gives the exact ends at one x0 for every level. tabulate evaluates it at each float grid value
 * and rounds the ends to float once. interpolate_end hands one column and the grid to DIVDIF.
 * grid_order_problem checks the strictly increasing grid that DIVDIF needs.
 */
#include "belt/table.hpp"

#include "belt/number_text.hpp"
#include "mathlib/divdif.hpp"

#include <stdexcept>

namespace fcbelt {

BeltRow belt_row(double x0) {
    BeltRow row{};
    for (int k = 0; k < level_count; ++k) {
        // Level k fills entries 2k and 2k+1, lower then upper; for example, the second level, 90%,
        // fills entries 2 and 3.
        const Interval interval = confidence_interval(x0, levels()[k]);
        row[2 * k] = interval.lower;
        row[2 * k + 1] = interval.upper;
    }
    return row;
}

std::string grid_order_problem(std::span<const float> grid) {
    for (std::size_t i = 1; i < grid.size(); ++i) {
        // The test is written as a negated "<" so that a NaN, for which every comparison is false,
        // also counts as out of order.
        if (!(grid[i - 1] < grid[i]))
            return "grid values not increasing: row " + std::to_string(i + 1) + ", x0 = " + number_text(grid[i]) +
                   ", follows row " + std::to_string(i) + ", x0 = " + number_text(grid[i - 1]);
    }
    return "";
}

BeltTable tabulate(const std::vector<float>& grid) {
    if (grid.size() != grid_points) throw std::invalid_argument("the belt needs 62 grid values");
    BeltTable table{};
    for (int i = 0; i < grid_points; ++i) {
        table.grid[i] = grid[i];
        const BeltRow row = belt_row(grid[i]);
        for (int k = 0; k < end_count; ++k) table.ends[k][i] = static_cast<float>(row[k]);
    }
    return table;
}

float interpolate_end(const BeltTable& table, int k, float x) {
    return DIVDIF(table.ends[k].data(), table.grid.data(), grid_points, x, interpolation_order);
}

std::array<float, end_count> interpolate(const BeltTable& table, float x) {
    std::array<float, end_count> ends{};
    for (int k = 0; k < end_count; ++k) ends[k] = interpolate_end(table, k, x);
    return ends;
}

}  // namespace fcbelt
