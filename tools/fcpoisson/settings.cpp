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

// With uncertain estimates there is no published fix: each row's fix
// column says whether its own upper end is fixed.
RunSetting nuisance_upper_end_setting(fc::UpperEnd upper) {
    RunSetting setting = upper_end_setting(upper);
    if (upper == fc::UpperEnd::fixed)
        setting.heading = "upper ends: fixed as published where b_sigma and eff_sigma are 0; raw where either is above 0 "
                          "(the fix has no counterpart with uncertainties)";
    setting.heading_only = true;
    return setting;
}

RunSetting pdf_setting(fc::NuisancePdf pdf) {
    const bool gauss = pdf == fc::NuisancePdf::gauss;
    return {"nuisance", gauss ? "gauss" : "lognormal", true,
            gauss ? "uncertain estimates: Gaussian, truncated at 0 and renormalised (--nuisance gauss)"
                  : "uncertain estimates: log-normal of the given mean and standard deviation (--nuisance lognormal)"};
}

RunSetting ordering_setting(fc::NuisanceOrdering ordering) {
    if (ordering == fc::NuisanceOrdering::hill)
        return {"ordering", "hill", true, "ordering: Hill's, the likelihood at the estimates (--ordering hill)"};
    return {"ordering", "integrated", true, "ordering: the integrated likelihood at its best mean (--ordering integrated)"};
}

// How CLs and Bayes take the uncertainty: said once, in the text heading.
RunSetting nuisance_limits_setting() {
    return {"limits", "", false,
            "cls: the uncertainty integrated into both tails (hybrid); bayes: the estimates' pdfs as priors", true};
}

bool has_cls_or_bayes(const PoissonOptions& options) {
    for (const fc::Method method : options.methods)
        if (method == fc::Method::cls || method == fc::Method::bayes) return true;
    return false;
}

}  // namespace

RunSettings poisson_settings(const PoissonOptions& options) {
    RunSettings settings;
    // An acceptance set has no upper end to fix, nor has any method but
    // Feldman-Cousins.
    if (options.mode != Mode::acceptance && has_fc(options)) {
        if (options.nuisance.given) settings.push_back(nuisance_upper_end_setting(options.upper));
        else if (method_in_rows(options)) settings.push_back(method_upper_end_setting(options.upper));
        else settings.push_back(upper_end_setting(options.upper));
    }
    if (options.nuisance.given) {
        settings.push_back(pdf_setting(options.nuisance.spread.pdf));
        settings.push_back(ordering_setting(options.nuisance.spread.ordering));
        if (has_cls_or_bayes(options)) settings.push_back(nuisance_limits_setting());
    }
    return settings;
}

}  // namespace fctools
