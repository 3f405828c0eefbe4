#pragma once
// Finding or creating the game client directory `g_sMirPath`, placing the launcher there and
// restoring the client's Game.exe. The result tells the controller what happened.

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/launch/file_versions.hpp"
#include "core/launch/registry.hpp"

namespace launcher::launch {

inline constexpr std::string_view kLauncherDescription = "游戏登陆器";
inline constexpr std::string_view kGameDescription = "game Module";

// The running launcher file.
struct TGamteFileInfo {
    std::string FileName;            // without folder
    std::filesystem::path FilePath;  // folder, with trailing separator
    std::string Version;
};

enum class LauncherCopy {
    kRunsInside,  // the launcher runs inside the client directory
    kCopied,      // copied (new, other description or older version)
    kKept,        // the copy there is the same or a newer launcher
    kCopyFailed,  // the copy failed; ignored
    kUnsafeName,  // sAppName is no plain file name, or names Game.exe; nothing copied
};

enum class GameExeRestore {
    kPresent,      // Game.exe is the client's main program
    kRestored,     // copied from another program of the client
    kNotRestored,  // no program of the client found, or the copy failed
};

struct ClientLocation {
    std::filesystem::path MirPath;  // g_sMirPath, with trailing separator
    TGamteFileInfo Launcher;
    bool UsedDefaultDir = false;  // the stored value named no existing directory
    bool StoredDefaultDir = false;
    LauncherCopy Copy = LauncherCopy::kRunsInside;
    GameExeRestore GameExe = GameExeRestore::kNotRestored;
    std::filesystem::path GameExeSource;  // the program copied to Game.exe
};

struct LauncherIdentity {
    std::filesystem::path LauncherFile;  // the running launcher's file
    std::string AppName;                 // sAppName
    std::int32_t Channel = 0;            // nGMChannel
};

// The folder with a trailing separator.
std::filesystem::path WithTrailingSeparator(const std::filesystem::path& folder);

// `LauncherFileName`: sAppName + ".exe".
std::string LauncherFileName(std::string_view app_name);

// True when the name can only name a file inside a folder (no separator, no NUL).
bool IsPlainFileName(std::string_view name);

// True when the launcher's copy, sAppName + ".exe", would land on the client's Game.exe (the
// names compare without regard to letter case, as Windows does).
bool WouldReplaceGameExe(std::string_view app_name);

// Steps 1 to 5 of the start-up task's first step.
ClientLocation LocateGameClient(const LauncherIdentity& identity, IRegistryStore& registry,
                                const IFileVersions& versions);

}  // namespace launcher::launch
