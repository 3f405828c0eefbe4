/*
 * Maps SettingsValues to and from the settings INI document. ReadSettings picks one of two key
 * sets, based on whether "Client" has a non-empty Resolution, and also reads the launcher's own
 * section. WriteSettings always writes the "Client" set, so after one save the next read uses it.
 * LoadSettings and SaveSettings move the bytes through SettingsFileAccess, and both work from the
 * path that GetSettingsFileName derives.
 */
#include "core/settings/launcher_settings.hpp"

#include <algorithm>

namespace launcher::settings {

namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

constexpr std::string_view kClient = "Client";
constexpr std::string_view kOlderClient = "客户端";

// Key names of one key set, in the order account, server, resolution, full screen, vsync.
struct KeySet {
    std::string_view section, account, server, resolution, full_screen, wait_vblank;
};
constexpr std::string_view kLauncher = "Launcher";
constexpr std::string_view kDownloadLimit = "DownloadLimit";
constexpr std::string_view kProxy = "Proxy";

constexpr KeySet kClientKeys{kClient, "Account", "SID", "Resolution", "FullScreen", "WaitVBlank"};
constexpr KeySet kOlderKeys{kOlderClient, "默认账号", "默认服务器", "分辨率", "窗口化", "垂直同步"};

// Defaults when a key is absent or unreadable: empty account, server 0, resolution 8, full screen
// and vsync on.
void ReadKeySet(const IniDocument& document, const KeySet& keys, SettingsValues& values) {
    values.account = document.ReadString(keys.section, keys.account, "");
    values.CurServerID = document.ReadInteger(keys.section, keys.server, 0);
    values.resolution_index =
        document.ReadInteger(keys.section, keys.resolution, kDefaultResolutionIndex);
    values.full_screen = document.ReadBool(keys.section, keys.full_screen, true);
    values.wait_vblank = document.ReadBool(keys.section, keys.wait_vblank, true);
}

}  // namespace

std::string GetSettingsFileName(std::string_view temp_folder, std::string_view title) {
    std::string path(temp_folder);
    if (path.empty() || (path.back() != '/' && path.back() != '\\'))
        path += kSeparator;
    path += kSeparator;
    std::string name(title);
    std::replace_if(
        name.begin(), name.end(), [](char c) { return c == '/' || c == '\\' || c == '\0'; }, '_');
    return path + name + ".ini";
}

void ReadSettings(const IniDocument& document, SettingsValues& values) {
    const bool client_section = !document.ReadString(kClient, "Resolution", "").empty();
    ReadKeySet(document, client_section ? kClientKeys : kOlderKeys, values);
    const std::int32_t limit = document.ReadInteger(kLauncher, kDownloadLimit, 0);
    // Values outside 1..1,000,000 mean no limit: -5 and 2,000,000 both read as 0.
    values.download_limit_kb = limit > 0 && limit <= kMaxDownloadLimitKb ? limit : 0;
    values.proxy = document.ReadString(kLauncher, kProxy, "");
}

void WriteSettings(IniDocument& document, const SettingsValues& values) {
    document.WriteString(kClient, kClientKeys.account, values.account);
    document.WriteInteger(kClient, kClientKeys.server, values.CurServerID);
    document.WriteInteger(kClient, kClientKeys.resolution, values.resolution_index);
    document.WriteBool(kClient, kClientKeys.full_screen, values.full_screen);
    document.WriteBool(kClient, kClientKeys.wait_vblank, values.wait_vblank);
    // A 0 limit is written only over an existing key, so clearing a stored limit takes effect,
    // while a file that never had one does not gain "DownloadLimit=0". The proxy is never written,
    // and its line stays as it was.
    if (values.download_limit_kb != 0 || !document.ReadString(kLauncher, kDownloadLimit, "").empty())
        document.WriteInteger(kLauncher, kDownloadLimit, values.download_limit_kb);
}

bool LoadSettings(SettingsValues& values, std::string_view temp_folder, std::string_view title,
                  std::string_view codepage, SettingsFileAccess& access) {
    // The path is stored before the read, so SaveSettings can later create the file even when this
    // load finds none.
    values.settings_file_path = GetSettingsFileName(temp_folder, title);
    const std::optional<std::string> bytes = access.Read(values.settings_file_path);
    if (!bytes)
        return false;
    ReadSettings(IniDocument(*bytes, std::string(codepage)), values);
    return true;
}

bool SaveSettings(const SettingsValues& values, std::string_view codepage,
                  SettingsFileAccess& access) {
    if (values.settings_file_path.empty())
        return false;
    // The file is read again so that lines WriteSettings does not touch keep their current
    // content; an unreadable or refused file starts an empty document.
    const std::optional<std::string> bytes = access.Read(values.settings_file_path);
    IniDocument document(bytes.value_or(""), std::string(codepage));
    WriteSettings(document, values);
    return access.Write(values.settings_file_path, document.AnsiText());
}

}  // namespace launcher::settings
