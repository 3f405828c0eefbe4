#pragma once
// The launcher's own update: decides from the catalogue's launcher record whether the running
// launcher is out of date, fetches the new launcher (or package), checks its digest and plans
// the script that swaps it in after the launcher has ended.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/catalogue/server_info.hpp"
#include "core/update/self_update_script.hpp"
#include "core/update/update_tool.hpp"

namespace launcher::update {

// False without a well-formed digest (32 hexadecimal digits): with none the launcher would fetch
// and restart itself on every start. Otherwise true when the launcher's MD5 differs from it.
bool NeedsSelfUpdate(const std::filesystem::path& launcher, std::string_view digest);

struct SelfUpdateContext {
    const catalogue::TServerInfo& info;  // LoginVerURL, LoginVerFile, LoginVerMD5, ...
    std::filesystem::path running;       // the running launcher executable
    std::string home;                    // the launcher folder, with a trailing separator
    ToolServices& services;
    std::function<void(const std::string& text, bool error)> print;
    TProgressEvent progress;
};

struct SelfUpdatePlan {
    ScriptPlan script;
    std::filesystem::path temp_folder;  // the user's temporary folder
};

// The swap to run once the launcher has ended, or nothing when the launcher stays: no address,
// no or an equal digest, an unsafe name, a failed transfer, or a fetched launcher whose digest
// is not the published one (then the fetched files are deleted and a red line says so).
std::optional<SelfUpdatePlan> PrepareSelfUpdate(const SelfUpdateContext& context);

}  // namespace launcher::update
