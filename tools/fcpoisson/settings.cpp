#include "tools/fcpoisson/settings.hpp"

#include "tools/decimal_number.hpp"
#include "tools/fcpoisson/methods.hpp"

namespace fctools {

namespace {

// The fix with an uncertainty is this program's own, asked for.
constexpr const char* uncertain_fix_heading =
    "upper ends: fixed, where b_sigma or eff_sigma is above 0 too, as the largest raw upper end over the background "
    "estimates from b to b + 1 with the spreads held (--fix)";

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
RunSetting nuisance_upper_end_setting(fc::UpperEnd upper, bool fix_uncertain) {
    RunSetting setting = upper_end_setting(upper);
    if (upper == fc::UpperEnd::fixed && fix_uncertain)
        setting.heading = uncertain_fix_heading;
    else if (upper == fc::UpperEnd::fixed)
        setting.heading = "upper ends: fixed as published where b_sigma and eff_sigma are 0; raw where either is above 0 "
                          "(the fix has no published counterpart with uncertainties; --fix applies it there too)";
    setting.heading_only = true;
    return setting;
}

// A table's cells share the run's estimates and so their fix: stated
// once, in its heading, caption or wide csv's columns.
RunSetting table_upper_end_setting(const PoissonOptions& options) {
    const fc::Nuisance estimates = estimates_at(options.nuisance, 0);
    if (estimates.fix_uncertain) {
        RunSetting setting = upper_end_setting(options.upper);
        setting.heading = uncertain_fix_heading;
        return setting;
    }
    if (fc::upper_ends_fixed(estimates, options.upper) || options.upper == fc::UpperEnd::raw)
        return upper_end_setting(options.upper);
    return {"fix", "false", false, "upper ends: raw where b_sigma or eff_sigma is above 0 (the fix has no published "
                                   "counterpart with uncertainties; --fix applies it there too)"};
}

RunSetting estimate_setting(const char* name, const char* option, double value) {
    RunSetting setting{name, "", false, std::string(name) + " = "};
    append_number(setting.value, value);
    setting.heading += setting.value + " (" + option + ")";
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

// What a sideband's count and tau stand for, said once in the text
// heading and LaTeX caption; csv and json carry both in each record.
RunSetting sideband_setting(const PoissonOptions& options) {
    if (options.mode == Mode::coverage)
        return {"sideband", "", false,
                "background: measured in a sideband tau times the signal region, its count m drawn from "
                "Poisson(tau b) with n, and b' ~ Gamma(m + 1, rate tau) integrated out; upper ends raw",
                true};
    return {"sideband", "", false,
            "background: b_sideband counts in a sideband tau times the signal region, b' ~ Gamma(b_sideband + 1, "
            "rate tau) (a flat prior) integrated out; upper ends raw",
            true};
}

bool has_cls_or_bayes(const PoissonOptions& options) {
    for (const fc::Method method : options.methods)
        if (method == fc::Method::cls || method == fc::Method::bayes) return true;
    return false;
}

}  // namespace

bool table_layout(const PoissonOptions& options) {
    return options.mode == Mode::table && (options.format == Format::text || options.format == Format::latex ||
                                           (options.format == Format::csv && options.wide));
}

RunSettings poisson_settings(const PoissonOptions& options) {
    RunSettings settings;
    // A table laid out by n0 and b has no room for each cell's estimates
    // and fix: they are the run's, and said as such.
    if (table_layout(options)) {
        if (method_in_rows(options) && !options.nuisance.given) {  // estimates are Feldman-Cousins's alone
            if (has_fc(options)) settings.push_back(method_upper_end_setting(options.upper));
        } else {
            settings.push_back(table_upper_end_setting(options));
        }
        if (options.nuisance.given) {
            const fc::Nuisance& spread = options.nuisance.spread;
            settings.push_back(estimate_setting("b_sigma", "--b-sigma", spread.b_sigma));
            settings.push_back(estimate_setting("eff", "--eff", spread.eff));
            settings.push_back(estimate_setting("eff_sigma", "--eff-sigma", spread.eff_sigma));
        }
    }
    // An acceptance set has no upper end to fix, nor has any method but
    // Feldman-Cousins.
    else if (options.mode != Mode::acceptance && has_fc(options)) {
        if (options.nuisance.given) settings.push_back(nuisance_upper_end_setting(options.upper, options.nuisance.spread.fix_uncertain));
        else if (method_in_rows(options)) settings.push_back(method_upper_end_setting(options.upper));
        else settings.push_back(upper_end_setting(options.upper));
    }
    if (options.nuisance.given) {
        if (sideband(options.nuisance)) settings.push_back(sideband_setting(options));
        settings.push_back(pdf_setting(options.nuisance.spread.pdf));
        settings.push_back(ordering_setting(options.nuisance.spread.ordering));
        if (has_cls_or_bayes(options)) settings.push_back(nuisance_limits_setting());
    }
    return settings;
}

}  // namespace fctools
