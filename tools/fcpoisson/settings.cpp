#include "tools/fcpoisson/settings.hpp"

namespace fctools {

namespace {

RunSetting upper_end_setting(fc::UpperEnd upper) {
    if (upper == fc::UpperEnd::fixed)
        return {"fix", "true", false, "upper ends: fixed as published (--raw gives them raw)"};
    return {"fix", "false", false, "upper ends: raw, not fixed (--raw)"};
}

}  // namespace

RunSettings poisson_settings(const PoissonOptions& options) {
    RunSettings settings;
    // An acceptance set has no upper end to fix.
    if (options.mode != Mode::acceptance) settings.push_back(upper_end_setting(options.upper));
    return settings;
}

}  // namespace fctools
