/*
 * Reads version texts from program files. ReadVersionInfo takes the ELF version section, or
 * otherwise the PE version resource, parses it, and turns a FormatError into nothing. QueryFile
 * opens a file, looks up one named entry and turns any std::exception into an empty text.
 */
#include "platform/pe/file_version.hpp"

#include <exception>

#include "platform/pe/elf_section.hpp"
#include "platform/pe/image_source.hpp"
#include "platform/pe/pe_image.hpp"
#include "platform/pe/version_block.hpp"

namespace launcher::pe {

namespace {

// Any failure for one file (unreadable, malformed, out of memory) is "no such text".
std::string QueryFile(const std::filesystem::path& file, std::string_view name) {
    try {
        const std::unique_ptr<FileImage> image = FileImage::Open(file);
        // Open gives null for files that cannot be opened or are not regular files.
        if (!image)
            return {};
        const auto info = ReadVersionInfo(*image);
        return info ? info->Query(name) : std::string();
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

std::optional<VersionInfo> ReadVersionInfo(ByteView file) {
    // The bytes are wrapped in a MemoryImage so the same parsing path serves both memory and
    // files.
    return ReadVersionInfo(MemoryImage(file));
}

std::optional<VersionInfo> ReadVersionInfo(const ImageSource& image) {
    try {
        // ELF is tested first, and anything else is searched for a PE version resource.
        const auto block = IsElfImage(image) ? FindElfSection(image, kVersionSectionName)
                                             : FindVersionResource(image);
        if (!block)
            return std::nullopt;
        return ParseVersionInfo(*block);
    } catch (const FormatError&) {
        return std::nullopt;
    }
}

std::string GetFileVersion(const std::filesystem::path& file) {
    return QueryFile(file, "FileVersion");
}

std::string GetFileDescription(const std::filesystem::path& file) {
    return QueryFile(file, "FileDescription");
}

bool IsPeFile(const std::filesystem::path& file) {
    const std::unique_ptr<FileImage> image = FileImage::Open(file);
    return image && IsPeImage(*image);
}

}  // namespace launcher::pe
