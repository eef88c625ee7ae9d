#include "tools/run_settings.hpp"

namespace fctools {

void add_settings_heading(std::string& out, const RunSettings& settings, const char* prefix) {
    for (const RunSetting& setting : settings) out += prefix + setting.heading + "\n";
}

void add_settings_names(std::string& out, const RunSettings& settings) {
    for (const RunSetting& setting : settings) (out += ',') += setting.name;
}

void add_settings_values(std::string& out, const RunSettings& settings, bool json) {
    for (const RunSetting& setting : settings) {
        out += ',';
        if (json) ((out += '"') += setting.name) += "\":";
        const bool quote = json && setting.json_string;
        if (quote) out += '"';
        out += setting.value;
        if (quote) out += '"';
    }
}

}  // namespace fctools
