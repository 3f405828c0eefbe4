/*
 * Repairs the names of the plain files directly in a folder and gives the game's main program its
 * fixed name. ModifyExeFileName lists the files first, leaving out programs whose name contains
 * the app name, and then hands each one to RepairOne. RepairOne asks `describe` for the file's
 * description and skips a file whose description equals the literal it checks. Otherwise it
 * renames the file to the name RepairedName derives through the code page. It then renames a
 * program described as "game Module" to kGameExecutable. A rename never replaces an existing file.
 */
#include "core/update/name_repair.hpp"

#include <algorithm>
#include <cctype>
#include <vector>

#include "core/common/error.hpp"
#include "core/text/encoding.hpp"
#include "core/update/upgrade_plan.hpp"

namespace launcher::update {

namespace fs = std::filesystem;

namespace {

// Compares without regard to case: "setup.Exe" becomes ".EXE" and matches. A name with no
// extension gives an empty string and false.
bool IsExe(const fs::path& name) {
    std::string extension = name.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return extension == ".EXE";
}

// The whole list is taken before any rename, so a file renamed by the repair is not visited again
// in the same call. A folder that cannot be read gives an empty list.
std::vector<fs::path> FilesToRepair(const fs::path& folder, const std::string& app_name) {
    std::vector<fs::path> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        std::error_code kind_error;
        if (!entry.is_regular_file(kind_error))
            continue;
        const fs::path name = entry.path().filename();
        // An empty app_name protects nothing, so every regular file is listed.
        const bool own_program =
            IsExe(name) && !app_name.empty() && name.string().find(app_name) != std::string::npos;
        if (!own_program)
            names.push_back(name);
    }
    return names;
}

// Renames unless the new name is taken: a repair never replaces another file.
bool RenameIfFree(const fs::path& from, const fs::path& to) {
    std::error_code error;
    if (fs::exists(to, error))
        return false;
    fs::rename(from, to, error);
    return !error;
}

void RepairOne(const fs::path& folder, const fs::path& name, const NameRepair& repair,
               const DescribeFn& describe) {
    std::error_code error;
    // A file listed earlier may be gone by now; it is then skipped.
    if (!fs::exists(folder / name, error))
        return;
    const std::string description = describe(folder / name);
    if (description == "游戏登陆器")
        return;
    // `current` follows the file through a successful rename, so the rename to the fixed name
    // below acts on the name the file has now.
    fs::path current = name;
    if (const auto repaired = RepairedName(name.string(), repair.codepage)) {
        if (RenameIfFree(folder / name, folder / *repaired))
            current = *repaired;
    }
    if (IsExe(current) && description == "game Module")
        RenameIfFree(folder / current, folder / std::string(kGameExecutable));
}

}  // namespace

std::optional<std::string> RepairedName(std::string_view name, std::string_view codepage) {
    try {
        const std::string bytes = text::Utf8ToAnsi(name, codepage);
        // Three cases give no repair: the conversion changed nothing (plain ASCII), converting
        // back does not reproduce `name` (lossy), or the bytes are not UTF-8.
        if (bytes == name || text::AnsiToUtf8(bytes, codepage) != name || !text::IsValidUtf8(bytes))
            return std::nullopt;
        return bytes;
    } catch (const SettingError&) {
        return std::nullopt;
    }
}

void ModifyExeFileName(const fs::path& folder, const NameRepair& repair,
                       const DescribeFn& describe) {
    for (const fs::path& name : FilesToRepair(folder, repair.app_name))
        RepairOne(folder, name, repair, describe);
}

}  // namespace launcher::update
