/*
 * Defines the rules for the one resolution choice over kResolutionList. ChooseResolution is the
 * only function that writes the choice, setting the index, its text and the parsed width and
 * height together. The other functions check or look up an index and then call it.
 */
#include "core/settings/resolution_list.hpp"

#include <algorithm>
#include <charconv>

namespace launcher::settings {

namespace {

std::int32_t Decimal(std::string_view text) {
    std::int32_t value = 0;
    // A failed parse leaves 0.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

}  // namespace

int ResolutionIndexOf(std::string_view text) {
    const auto it = std::find(kResolutionList.begin(), kResolutionList.end(), text);
    return it == kResolutionList.end() ? -1 : static_cast<int>(it - kResolutionList.begin());
}

int ValidResolutionIndex(int index) {
    // Example: 10 or -1 gives the default 8 ("1024x768").
    return index >= 0 && index < static_cast<int>(kResolutionList.size())
               ? index
               : kDefaultResolutionIndex;
}

void ChooseResolution(SettingsValues& values, int index) {
    index = ValidResolutionIndex(index);
    const std::string_view entry = kResolutionList[index];
    // Example: "1366x768" has its 'x' at 4, so the width is 1366 and the height is 768.
    const std::size_t x = entry.find('x');
    values.resolution_index = index;
    values.g_sResolution = std::string(entry);
    values.screen_width = Decimal(entry.substr(0, x));
    values.screen_height = Decimal(entry.substr(x + 1));
}

int LoadResolutionList(SettingsValues& values) {
    ChooseResolution(values, values.resolution_index);
    return values.resolution_index;
}

void ResolutionComboboxChange(SettingsValues& values, std::string_view item_text) {
    // The match is exact and case-sensitive, so any text that is not an entry leaves the choice
    // unchanged.
    if (const int index = ResolutionIndexOf(item_text); index >= 0)
        ChooseResolution(values, index);
}

}  // namespace launcher::settings
