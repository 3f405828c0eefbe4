#pragma once
// What the client location rules need to know about program files: the texts of their version
// resources. The platform layer answers it from the files themselves.

#include <filesystem>
#include <string>

namespace launcher::launch {

class IFileVersions {
  public:
    virtual ~IFileVersions() = default;
    // Empty text when the file has no version resource or no such entry.
    virtual std::string FileVersion(const std::filesystem::path& file) const = 0;
    virtual std::string FileDescription(const std::filesystem::path& file) const = 0;
};

}  // namespace launcher::launch
