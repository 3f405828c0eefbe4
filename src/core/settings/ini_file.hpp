#pragma once
// Reading and replacing an INI file on disk.

#include <string>
#include <string_view>

#include "core/settings/ini_document.hpp"

namespace launcher::settings {

// A missing file reads as an empty document. Throws IoError when the file exists but cannot be
// read.
IniDocument ReadIniFile(const std::string& path, std::string_view codepage);

// Writes the document to a new file in the same folder and renames it over `path`, so an
// interrupted save leaves the old file whole. Throws IoError when that fails.
void WriteIniFile(const std::string& path, const IniDocument& document);

}  // namespace launcher::settings
