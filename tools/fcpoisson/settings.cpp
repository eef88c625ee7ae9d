#include "tools/fcpoisson/settings.hpp"

#include "tools/fcpoisson/methods.hpp"

namespace fctools {

namespace {

RunSetting upper_end_setting(fc::UpperEnd upper) {
    if (upper == fc::UpperEnd::fixed)
        return {"fix", "true", false, "upper ends: fixed as published (--raw gives them raw)"};
    return {"fix", "false", false, "upper ends: raw, not fixed (--raw)"};
}

// Beside other methods the fix is Feldman-Cousins's alone: each row's fix
// column says whether its own upper end is fixed.
RunSetting method_upper_end_setting(fc::UpperEnd upper) {
    RunSetting setting = upper_end_setting(upper);
    setting.heading = "fc " + setting.heading + "; rw, cls and bayes have no fix";
    setting.heading_only = true;
    return setting;
}

}  // namespace

RunSettings poisson_settings(const PoissonOptions& options) {
    RunSettings settings;
    // An acceptance set has no upper end to fix, nor has any method but
    // Feldman-Cousins.
    if (options.mode != Mode::acceptance && has_fc(options))
        settings.push_back(method_in_rows(options) ? method_upper_end_setting(options.upper)
                                                                                   : upper_end_setting(options.upper));
    return settings;
}

}  // namespace fctools
