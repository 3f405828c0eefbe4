/*
 * Decides whether the game may start and builds the text shown when the process cannot be created.
 * Each refusal carries how it is reported along with its message.
 */
#include "core/launch/start_check.hpp"

namespace launcher::launch {

std::optional<StartRefusal> CheckStartGame(const StartConditions& conditions) {
    if (conditions.CurServerID == 0) {
        return StartRefusal{RefusalReport::kMessageBox, "请先选择游戏区！"};
    }
    if (!conditions.GameExeExists) {
        return StartRefusal{RefusalReport::kErrorLine, "客户端文件“Game.exe”不存在，无法启动游戏"};
    }
    // With MaxClient 0, every start is refused here, because any count is at least zero.
    if (conditions.RunningClients >= conditions.MaxClient) {
        return StartRefusal{RefusalReport::kMessageBox, "不可打开更多的客户端！"};
    }
    return std::nullopt;
}

std::string StartFailureText(int error_code) {
    return "游戏启动失败.Error:" + std::to_string(error_code);
}

}  // namespace launcher::launch
