#pragma once
// What the update tools need from the platform: whole-file transfers, unpacking and the user's
// temporary folder.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/update/package_services.hpp"

namespace launcher::update {

enum class FetchScheme { kHttp, kFtp };

// Hosts ("name" or "name:port", reached over plain HTTP) of the services that the share-page and
// album tools consult besides the pages they are given.
struct ShareServiceHosts {
    std::string share_360;  // the 360 net-disk's download documents
    std::string album;      // the photo album's picture-detail documents
};

// What Fetch answers for a file that would have grown past its `max_bytes`.
inline constexpr std::string_view kOverLimitError = "larger than the size it may have";

class ToolServices {
  public:
    virtual ~ToolServices() = default;

    // Fetches `url` whole into `file` (replacing its content); only addresses of `scheme` are
    // followed, and never more than `max_bytes`. Returns an empty text on success, else why it
    // failed.
    virtual std::string Fetch(const std::string& url, FetchScheme scheme,
                              const std::filesystem::path& file,
                              const TransferProgressFn& progress, std::int64_t max_bytes) = 0;
    // A page of a share or album service: the body of a 200 answer, fetched with the document
    // time-outs; nothing on any other outcome.
    virtual std::optional<std::string> FetchPage(const std::string& url) = 0;
    virtual ShareServiceHosts ServiceHosts() const = 0;
    virtual UnpackOutcome Unpack(const std::filesystem::path& archive,
                                 const std::filesystem::path& folder) = 0;
    // A fresh, empty file with a unique name in the user's temporary folder.
    virtual std::filesystem::path NewTempFile() = 0;
    // A unique folder name (not created) in the user's temporary folder.
    virtual std::filesystem::path NewTempFolderName() = 0;
};

}  // namespace launcher::update
