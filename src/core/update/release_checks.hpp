#pragma once
// The release-key checks of the update pipeline: the version document's signature and the
// sha256 of each download. Without release keys every check passes.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/update/upgrade_plan.hpp"

namespace launcher::update {

// Why the downloaded `file` is refused: its sha256 differs from `sha256` or none was named.
std::optional<std::string> FileRefusal(const std::filesystem::path& file, std::string_view sha256);

// Why a package job is refused before its transfer: the signed version document names no sha256
// for it.
std::optional<std::string> PackageRefusal(const PackageJobSpec& spec);

// The version document when it is accepted; nothing when it is refused (`refused` then holds
// the red line). `fetch` fetches a text by address.
std::optional<std::string> AcceptedVersionDocument(
    std::optional<std::string> document, const std::string& address,
    const std::function<std::optional<std::string>(const std::string&)>& fetch,
    std::string& refused);

}  // namespace launcher::update
