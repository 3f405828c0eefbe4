#include "core/settings/game_setting_rules.hpp"

#include <algorithm>
#include <charconv>
#include <optional>
#include <utility>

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

}  // namespace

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
    const std::size_t x = selected_size.find('x');
    if (x == std::string_view::npos)
        return;
    const auto width = Decimal(selected_size.substr(0, x));
    const auto height = Decimal(selected_size.substr(x + 1));
    if (width && height) {
        values.screen_width = *width;
        values.screen_height = *height;
    }
}

}  // namespace launcher::settings
