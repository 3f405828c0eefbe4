/*
 * Pure helpers for the controller: taking the browser path out of a shell command value, placing
 * windows on the screen, and building two display texts.
 */
#include "core/app/controller_rules.hpp"

#include <algorithm>

namespace launcher::app {

std::string BrowserFromCommand(std::string_view command_value) {
    const std::size_t first = command_value.find('"');
    if (first == std::string_view::npos) return {};
    const std::size_t second = command_value.find('"', first + 1);
    // Without a closing quote, everything after the first quote is taken.
    const std::size_t end = second == std::string_view::npos ? command_value.size() : second;
    return std::string(command_value.substr(first + 1, end - first - 1));
}

Point CentredOver(int owner_left, int owner_top, int owner_width, int owner_height,
                  int dialog_width, int dialog_height) {
    // C++ division truncates toward zero, as the placement rule asks.
    return {owner_left + (owner_width - dialog_width) / 2,
            owner_top + (owner_height - dialog_height) / 2};
}

// keep applies max last, so the area's start wins when both limits cannot hold. With area left 0
// and width 800, a 300-wide window at 600 moves to min(600, 500) = 500. A 1000-wide window at 600
// gets min(600, -200) = -200, which max raises to 0.
Point KeptInside(Point at, int width, int height, const Area& area) {
    const auto keep = [](int position, int size, int start, int room) {
        return std::max(start, std::min(position, start + room - size));
    };
    return {keep(at.left, width, area.left, area.width),
            keep(at.top, height, area.top, area.height)};
}

// Centres first, then clamps, so a window larger than the area opens at the area's top-left
// corner.
Point CentredInside(int width, int height, const Area& area) {
    return KeptInside(CentredOver(area.left, area.top, area.width, area.height, width, height),
                      width, height, area);
}

std::string TrueColorFailureMessage(long code) {
    return "由于您的显示器颜色位数被非法篡改,且尝试修正失败,游戏无法开启\r\n"
           "请您手动修改颜色位数为32位真彩色!\r\n"
           "错误原因:" +
           std::to_string(code);
}

// Example: end 1000 and now 4294967000 (after the tick count wrapped) differ by 1296, giving
// "1秒后". Division truncates, so 999 ms left shows "0秒后".
std::string PhoneCountdownCaption(std::uint32_t end_tick, std::uint32_t now_tick) {
    // The tick difference wraps like the system's unsigned tick count.
    return std::to_string(static_cast<std::uint32_t>(end_tick - now_tick) / 1000) + "秒后";
}

}  // namespace launcher::app
