#pragma once
// The launcher's settings values (one set per process, owned by the controller) and the
// settings file that remembers the user's choices between runs.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/settings/ini_document.hpp"

namespace launcher::settings {

inline constexpr std::int32_t kDefaultResolutionIndex = 8;
// A million KB/s is far beyond any line; a stored limit outside 1..this is no limit.
inline constexpr std::int32_t kMaxDownloadLimitKb = 1'000'000;

struct SettingsValues {
    std::string account;                                      // stored as "Account"
    std::int32_t CurServerID = 0;                             // stored as "SID"
    std::int32_t resolution_index = kDefaultResolutionIndex;  // stored as "Resolution"
    std::string g_sResolution;                                // text of the chosen resolution
    bool full_screen = false;                                 // stored as "FullScreen"
    bool wait_vblank = true;                                  // stored as "WaitVBlank"
    bool do_3d = true;
    std::uint8_t new_interface = 0;
    std::int32_t screen_width = 1024;
    std::int32_t screen_height = 768;
    // The player's bandwidth limit for updates in KB/s, 0 for none; stored as "DownloadLimit"
    // in a section of the launcher's own, which the game does not read.
    std::int32_t download_limit_kb = 0;
    // The player's proxy, stored as "Proxy" in the launcher's section: empty follows the
    // environment's proxy variables. Only read: the player writes it, and saving keeps it.
    std::string proxy;
    std::string settings_file_path;
};

// The temporary folder as the system reports it (a separator is added when it lacks one),
// one more separator, the title and ".ini": the separator stands twice before the title, and
// the game client receives the same text. Separators inside the title become '_' so the file
// always lands in the temporary folder itself.
std::string GetSettingsFileName(std::string_view temp_folder, std::string_view title);

// Section "Client" when its "Resolution" is non-empty text, else the older section "客户端";
// the download limit and the proxy from section "Launcher".
void ReadSettings(const IniDocument& document, SettingsValues& values);
// Section "Client", and the download limit when one is set or was stored; every other line of
// the document stays as it was.
void WriteSettings(IniDocument& document, const SettingsValues& values);

// How the settings file's bytes reach the disk. The platform decides which file may be trusted:
// one it refuses is neither read nor overwritten.
class SettingsFileAccess {
  public:
    virtual ~SettingsFileAccess() = default;
    // The file's bytes; nullopt when there is no file or it must not be used.
    virtual std::optional<std::string> Read(const std::string& path) = 0;
    // Replaces the file with `bytes`; false when that failed or was refused.
    virtual bool Write(const std::string& path, std::string_view bytes) = 0;
};

// Stores the path in `values`; when the file exists and can be read, its values replace the
// stored ones. Returns whether the file was read.
bool LoadSettings(SettingsValues& values, std::string_view temp_folder, std::string_view title,
                  std::string_view codepage, SettingsFileAccess& access);
// Writes the five keys into the file at `values.settings_file_path`, keeping its other content.
// Returns false when there is no path yet or the file cannot be replaced; the launcher does not
// report this to the user.
bool SaveSettings(const SettingsValues& values, std::string_view codepage,
                  SettingsFileAccess& access);

}  // namespace launcher::settings
