#include "core/settings/resolution_list.hpp"

namespace launcher::settings {

int LoadResolutionList(SettingsValues& values, bool window_has_combo_box) {
    if (values.resolution_index < 0 ||
        values.resolution_index >= static_cast<int>(kResolutionList.size())) {
        values.resolution_index = kDefaultResolutionIndex;
    }
    if (window_has_combo_box) {
        values.g_sResolution = std::string(kResolutionList[values.resolution_index]);
    }
    return values.resolution_index;
}

void ResolutionComboboxChange(SettingsValues& values, int item_index, std::string_view item_text) {
    if (item_index < 0)
        return;
    values.resolution_index = item_index;
    values.g_sResolution = std::string(item_text);
}

}  // namespace launcher::settings
