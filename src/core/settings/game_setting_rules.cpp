#include "core/settings/game_setting_rules.hpp"

#include <algorithm>
#include <charconv>
#include <optional>
#include <utility>

#include "core/settings/resolution_list.hpp"

namespace launcher::settings {

namespace {

std::string SizeText(std::int32_t width, std::int32_t height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

int IndexOf(const std::vector<std::string>& list, const std::string& text) {
    const auto it = std::find(list.begin(), list.end(), text);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

std::optional<std::int32_t> Decimal(std::string_view text) {
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<DisplayMode> ParseSize(std::string_view text) {
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos)
        return std::nullopt;
    const auto width = Decimal(text.substr(0, x));
    const auto height = Decimal(text.substr(x + 1));
    if (!width || !height)
        return std::nullopt;
    return DisplayMode{*width, *height};
}

}  // namespace

std::vector<DisplayMode> ModesOrStandardSizes(std::vector<DisplayMode> modes, DisplayMode screen) {
    if (!modes.empty())
        return modes;
    for (std::string_view entry : kResolutionList) {
        const std::optional<DisplayMode> size = ParseSize(entry);
        if (size && size->width <= screen.width && size->height <= screen.height)
            modes.push_back(*size);
    }
    return modes;
}

std::vector<std::string> DisplayModeList(std::span<const DisplayMode> modes) {
    std::vector<std::pair<std::int32_t, std::int32_t>> kept;
    for (const DisplayMode& mode : modes) {
        const std::pair size{mode.width, mode.height};
        if (mode.width > 640 && std::find(kept.begin(), kept.end(), size) == kept.end()) {
            kept.push_back(size);
        }
    }
    std::sort(kept.begin(), kept.end());
    std::vector<std::string> list;
    for (const auto& [width, height] : kept)
        list.push_back(SizeText(width, height));
    if (list.empty())
        list = {"800x600", "1024x768"};
    return list;
}

void LoadConfig(const SettingsValues& values, const std::vector<std::string>& size_list,
                GameSettingChoices& choices) {
    choices.window_checked = !values.full_screen;
    choices.vblank_checked = values.wait_vblank;
    choices.do_3d_checked = values.do_3d;
    choices.size_index = IndexOf(size_list, SizeText(values.screen_width, values.screen_height));
    if (choices.size_index < 0)
        choices.size_index = IndexOf(size_list, "1024x768");
    if (choices.size_index < 0 && !size_list.empty())
        choices.size_index = 0;
}

void ApplySettingChoices(const GameSettingChoices& choices, std::string_view selected_size,
                         SettingsValues& values) {
    values.new_interface = choices.main_interface_checked ? 0 : 1;
    values.full_screen = !choices.window_checked;
    values.wait_vblank = choices.vblank_checked;
    values.do_3d = choices.do_3d_checked;
    if (const std::optional<DisplayMode> size = ParseSize(selected_size)) {
        values.screen_width = size->width;
        values.screen_height = size->height;
    }
}

}  // namespace launcher::settings
