#pragma once
// Reader of a VS_VERSIONINFO block: the translations of "\VarFileInfo\Translation" and the
// string tables of "\StringFileInfo".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/bytes.hpp"

namespace launcher::pe {

struct StringTable {
    std::string key;  // eight hexadecimal digits, language first, as the file spells them
    std::vector<std::pair<std::string, std::string>> strings;  // UTF-8 name and value
};

struct VersionInfo {
    std::vector<std::uint32_t> translations;  // language in the high word, code page low
    std::vector<StringTable> tables;

    // The string named `name` (e.g. "FileVersion") of the table of the first translation;
    // empty when either is missing. Names compare without regard to case, as Windows does.
    std::string Query(std::string_view name) const;
};

// Throws FormatError when the block is malformed.
VersionInfo ParseVersionInfo(ByteView block);

}  // namespace launcher::pe
