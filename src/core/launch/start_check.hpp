#pragma once
// The refusals of the game start and the report of a failed process start.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace launcher::launch {

enum class RefusalReport {
    kMessageBox,  // message box captioned "提示" with the error icon
    kErrorLine,   // red status line (mtError)
};

struct StartRefusal {
    RefusalReport report;
    std::string text;
};

struct StartConditions {
    std::int32_t CurServerID = 0;
    bool GameExeExists = false;
    std::size_t RunningClients = 0;
    std::uint8_t MaxClient = 0;  // the catalogue's
};

// The first check that refuses the start, in the order: server chosen, Game.exe present,
// client limit; nothing when the game may start.
std::optional<StartRefusal> CheckStartGame(const StartConditions& conditions);

// The red status line after the process could not be created.
std::string StartFailureText(int error_code);

}  // namespace launcher::launch
