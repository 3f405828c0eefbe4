#pragma once
// The release-key checks of the update pipeline: what signed documents must name (sha256 and
// size of everything fetched), the version document's signature, and the sha256 of each
// download. Without release keys the signature and digest checks pass and only the unsigned
// size caps apply.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalogue/server_info.hpp"
#include "core/catalogue/update_item.hpp"
#include "core/trust/release_policy.hpp"
#include "core/update/upgrade_plan.hpp"

namespace launcher::update {

// Where no size is signed, a transfer still ends here instead of filling the disk: a package
// holds a whole client, a single file or a launcher far less.
inline constexpr std::int64_t kUnsignedPackageCap = 8LL << 30;
inline constexpr std::int64_t kUnsignedFileCap = 1LL << 30;

// The most bytes a transfer may write: the signed size when one is named, else the cap.
std::int64_t TransferLimit(std::int64_t signed_size, std::int64_t unsigned_cap);

// What a keyed launcher requires of a signed document before it fetches what it names; each
// gives the reason it refuses (without the file's name), nothing when the document names enough. They apply whether or
// not the running launcher is keyed, so the operator's check reports what a keyed one refuses.
std::optional<std::string> KeyedItemRefusal(const catalogue::TUpdateItem& item);
std::optional<std::string> KeyedLauncherRefusal(const catalogue::TServerInfo& info);
std::optional<std::string> KeyedPackageRefusal(const PackageJobSpec& spec);
// Every package the version document names must carry its sha256 and size: "NAME: reason".
std::vector<std::string> KeyedVersionDocumentRefusals(std::string_view document);

// Why the downloaded `file` is refused: its sha256 differs from `sha256` or none was named.
// Nothing without release keys.
std::optional<std::string> FileRefusal(const std::filesystem::path& file, std::string_view sha256);

// Why a package job is refused before its transfer by a keyed launcher.
std::optional<std::string> PackageRefusal(const PackageJobSpec& spec);

// The version document when it is accepted; nothing when it is refused (`refused` then holds
// the red line). `fetch` fetches a text by address.
std::optional<std::string> AcceptedVersionDocument(
    std::optional<std::string> document, const std::string& address,
    const std::function<std::optional<std::string>(const std::string&)>& fetch,
    std::string& refused);

// The red line for a refused document or download, naming what and why.
std::string RefusedLine(const std::string& what, const std::string& cause);
// The red line for a refused document. An expired one is said so a player can repeat it to the
// operator: `what` names the document for players ("服务器列表").
std::string DocumentRefusedLine(const std::string& address, const trust::DocumentCheck& check,
                                const std::string& what);

}  // namespace launcher::update
