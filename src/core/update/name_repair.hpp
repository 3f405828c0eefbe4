#pragma once
// Names of unpacked files: a name that was stored in UTF-8 but read through the ANSI code page
// gets its proper name back, and the game's main program gets its fixed name.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace launcher::update {

// `name` turned back into the code page's bytes and read as UTF-8, when that is lossless,
// valid UTF-8 and a different name. Correct names (ASCII, or real code-page text) give nothing.
std::optional<std::string> RepairedName(std::string_view name, std::string_view codepage);

struct NameRepair {
    std::string app_name;  // sAppName: the launcher's own programs are left alone
    std::string codepage;
};

// The FileDescription of a program, or empty when it has none.
using DescribeFn = std::function<std::string(const std::filesystem::path&)>;

// Repairs the names of the plain files directly in `folder` and renames a program described as
// "game Module" to Game.exe. Renames never replace an existing file; failures are ignored.
void ModifyExeFileName(const std::filesystem::path& folder, const NameRepair& repair,
                       const DescribeFn& describe);

}  // namespace launcher::update
