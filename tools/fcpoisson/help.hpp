#pragma once

// What fcpoisson says of itself: its usage lines, repeated after a usage
// error, and the text of --help.

namespace fctools {

extern const char poisson_usage_text[];
extern const char poisson_help_text[];

}  // namespace fctools
