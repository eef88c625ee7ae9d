#pragma once

// An observed count n and its known background b, for fcpoisson: n a
// whole number from 0 to 10^7 (written as 3, 3.0 or 3e0 alike), b a
// finite number from 0 to 10^7; read from two texts or from a line.

#include <cstdint>
#include <string>
#include <string_view>

namespace fctools {

struct CountReading {
    enum Kind { count, skipped, refused } kind = refused;
    std::int64_t n = 0;
    double b = 0;
    std::string problem;  // what was wrong, when refused
};

CountReading read_count(std::string_view n_text, std::string_view b_text);

// A line: n and b separated by blanks, tabs or one comma. A line of
// blanks only, or whose first other character is '#', is skipped; a CR
// before the line's end is ignored.
CountReading read_count_line(std::string_view line);

struct BackgroundReading {
    double b = 0;
    std::string problem;  // empty when read
};

// A background alone; name is how a message calls it ("b").
BackgroundReading read_background(std::string_view text, std::string_view name = "b");

}  // namespace fctools
