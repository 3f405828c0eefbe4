#include "platform/pe/file_version.hpp"

#include <fstream>
#include <iterator>

#include "platform/pe/elf_section.hpp"
#include "platform/pe/pe_image.hpp"
#include "platform/pe/version_block.hpp"

namespace launcher::pe {

namespace {

std::optional<Bytes> ReadWholeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    Bytes bytes{std::istreambuf_iterator<char>(in), {}};
    if (in.bad())
        return std::nullopt;
    return bytes;
}

std::string QueryFile(const std::filesystem::path& file, std::string_view name) {
    const auto bytes = ReadWholeFile(file);
    if (!bytes)
        return {};
    const auto info = ReadVersionInfo(*bytes);
    return info ? info->Query(name) : std::string();
}

}  // namespace

std::optional<VersionInfo> ReadVersionInfo(ByteView file) {
    try {
        const auto block = IsElfImage(file) ? FindElfSection(file, kVersionSectionName)
                                            : FindVersionResource(file);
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
    std::ifstream in(file, std::ios::binary);
    Bytes head(4096);
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    return IsPeImage(head);
}

}  // namespace launcher::pe
