/*
 * Locates the game client folder. When the launcher's own folder is a client folder it is used;
 * otherwise the channel's registry value or a newly created default folder is chosen, and the
 * launcher is copied there. In both cases Game.exe is then checked and, when needed, restored from
 * another program carrying the game description. Each step records its outcome in the shared
 * ClientLocation.
 */
#include "core/launch/client_location.hpp"

#include "core/common/replace_file.hpp"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "core/launch/client_dir.hpp"
#include "core/launch/game_command.hpp"

namespace launcher::launch {

namespace fs = std::filesystem;

namespace {

// Step 3: the stored directory of the channel, or the default one, created and stored.
void ChooseClientDir(const LauncherIdentity& identity, IRegistryStore& registry,
                     ClientLocation& location) {
    const std::string name = ExePathValueName(identity.Channel);
    const auto stored = registry.ReadRegistryValue(RegistryKind::kText, kExePathKey, name);
    std::error_code error;
    // A stored value is used only when it names an existing directory; an empty, missing or stale
    // value falls through to the default.
    if (stored && !stored->empty() && fs::is_directory(*stored, error)) {
        location.MirPath = WithTrailingSeparator(*stored);
        return;
    }
    location.UsedDefaultDir = true;
    // Channel 3 gives the folder GameClient3 beside the launcher. Errors while creating it are
    // ignored; only the registry write result is kept.
    location.MirPath = WithTrailingSeparator(location.Launcher.FilePath /
                                             ("GameClient" + std::to_string(identity.Channel)));
    fs::create_directories(location.MirPath, error);
    location.StoredDefaultDir = registry.WriteRegistryValue(RegistryKind::kText, kExePathKey, name,
                                                            location.MirPath.string());
}

// Step 4: a missing, foreign or older launcher copy in the client directory is replaced.
LauncherCopy PlaceLauncher(const LauncherIdentity& identity, const IFileVersions& versions,
                           const ClientLocation& location) {
    if (!IsPlainFileName(identity.AppName) || WouldReplaceGameExe(identity.AppName))
        return LauncherCopy::kUnsafeName;
    const fs::path target = location.MirPath / LauncherFileName(identity.AppName);
    std::error_code error;
    if (fs::exists(target, error)) {
        const bool launcher = versions.FileDescription(target) == kLauncherDescription;
        // An existing file is kept only when it has the launcher description and the running
        // version is not newer; any result but 1, including -2 for differently shaped version
        // texts, keeps it.
        if (launcher &&
            CompareVersion(location.Launcher.Version, versions.FileVersion(target)) != 1) {
            return LauncherCopy::kKept;
        }
    }
    return CopyFileReplacing(identity.LauncherFile, target) ? LauncherCopy::kCopied
                                                            : LauncherCopy::kCopyFailed;
}

// Step 5: Game.exe must be the client's main program; another program of it stands in.
void RestoreGameExe(const IFileVersions& versions, ClientLocation& location) {
    const fs::path game = location.MirPath / kGameExeName;
    std::error_code error;
    if (fs::exists(game, error) && versions.FileDescription(game) == kGameDescription) {
        location.GameExe = GameExeRestore::kPresent;
        return;
    }
    // Only the first program with the game description is tried; if copying it fails, GameExe
    // stays kNotRestored.
    for (const fs::path& candidate : ListFiles(location.MirPath, "*.exe")) {
        if (versions.FileDescription(candidate) != kGameDescription)
            continue;
        if (CopyFileReplacing(candidate, game)) {
            location.GameExe = GameExeRestore::kRestored;
            location.GameExeSource = candidate;
        }
        return;
    }
}

}  // namespace

fs::path WithTrailingSeparator(const fs::path& folder) {
    fs::path result = folder;
    // A path that already ends in a separator has no file name and is returned unchanged, as is an
    // empty path.
    if (!result.has_filename())
        return result;
    return result += fs::path::preferred_separator;
}

std::string LauncherFileName(std::string_view app_name) {
    return std::string(app_name) + ".exe";
}

bool IsPlainFileName(std::string_view name) {
    // The length 3 is needed: built from the literal alone, the view would stop at the NUL and
    // never search for it.
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

bool WouldReplaceGameExe(std::string_view app_name) {
    const std::string name = LauncherFileName(app_name);
    const std::string_view game = kGameExeName;
    // The four-iterator std::equal also requires equal lengths, so "game" matches Game.exe but
    // "game2" does not.
    return std::equal(name.begin(), name.end(), game.begin(), game.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
}

ClientLocation LocateGameClient(const LauncherIdentity& identity, IRegistryStore& registry,
                                const IFileVersions& versions) {
    ClientLocation location;
    std::error_code error;
    const fs::path launcher = fs::absolute(identity.LauncherFile, error);
    location.Launcher = {launcher.filename().string(),
                         WithTrailingSeparator(launcher.parent_path()),
                         versions.FileVersion(identity.LauncherFile)};
    // A launcher already inside a client folder is neither moved nor copied, so Copy stays
    // kRunsInside.
    if (IsGameClientDir(location.Launcher.FilePath)) {
        location.MirPath = location.Launcher.FilePath;
    } else {
        ChooseClientDir(identity, registry, location);
        location.Copy = PlaceLauncher(identity, versions, location);
    }
    RestoreGameExe(versions, location);
    return location;
}

}  // namespace launcher::launch
