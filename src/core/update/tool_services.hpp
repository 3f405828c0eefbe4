#pragma once
// What the update tools need from the platform: whole-file transfers, unpacking and the user's
// temporary folder.

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/update/package_services.hpp"

namespace launcher::update {

enum class FetchScheme { kHttp, kFtp };

class ToolServices {
  public:
    virtual ~ToolServices() = default;

    // Fetches `url` whole into `file` (replacing its content); only addresses of `scheme` are
    // followed. Returns an empty text on success, else why it failed.
    virtual std::string Fetch(const std::string& url, FetchScheme scheme,
                              const std::filesystem::path& file,
                              const TransferProgressFn& progress) = 0;
    virtual UnpackOutcome Unpack(const std::filesystem::path& archive,
                                 const std::filesystem::path& folder) = 0;
    // A fresh, empty file with a unique name in the user's temporary folder.
    virtual std::filesystem::path NewTempFile() = 0;
    // A unique folder name (not created) in the user's temporary folder.
    virtual std::filesystem::path NewTempFolderName() = 0;
};

}  // namespace launcher::update
