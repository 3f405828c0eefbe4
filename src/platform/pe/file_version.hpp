#pragma once
// Version resource texts of program files: Windows PE images, and ELF programs that carry a
// version block in their ".rsrc_version" section (see version_block.hpp).

#include <filesystem>
#include <optional>
#include <string>

#include "core/common/bytes.hpp"
#include "core/launch/file_versions.hpp"
#include "platform/pe/image_source.hpp"
#include "platform/pe/version_info.hpp"

namespace launcher::pe {

// The version block of a PE image or an ELF program; nothing when it has none or the bytes are
// malformed. Never throws FormatError on any byte sequence.
std::optional<VersionInfo> ReadVersionInfo(ByteView file);
std::optional<VersionInfo> ReadVersionInfo(const ImageSource& image);

// Empty text when the file cannot be read, is no regular file, has no version resource or no
// such entry. Reads only the headers and the block it needs, never the whole file.
std::string GetFileVersion(const std::filesystem::path& file);
std::string GetFileDescription(const std::filesystem::path& file);

// True when the file is a Windows PE image.
bool IsPeFile(const std::filesystem::path& file);

class FileVersions final : public launch::IFileVersions {
  public:
    std::string FileVersion(const std::filesystem::path& file) const override {
        return GetFileVersion(file);
    }
    std::string FileDescription(const std::filesystem::path& file) const override {
        return GetFileDescription(file);
    }
};

}  // namespace launcher::pe
