/*
 * Connects IniDocument to the disk: a missing file reads as an empty document, and a save replaces
 * the whole file with the document's code-page text.
 */
#include "core/settings/ini_file.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "core/common/error.hpp"
#include "core/common/replace_file.hpp"

namespace launcher::settings {

namespace fs = std::filesystem;

IniDocument ReadIniFile(const std::string& path, std::string_view codepage) {
    std::error_code error;
    // An error while checking whether the file exists also counts as missing, because exists
    // returns false then.
    if (!fs::exists(path, error))
        return IniDocument("", std::string(codepage));
    std::ifstream file(path, std::ios::binary);
    // Binary mode keeps '\r', which IniDocument strips per line.
    std::string data{std::istreambuf_iterator<char>(file), {}};
    if (!file.is_open() || file.bad())
        throw IoError("cannot read " + path);
    return IniDocument(data, std::string(codepage));
}

void WriteIniFile(const std::string& path, const IniDocument& document) {
    ReplaceFile(path, {document.AnsiText()});
}

}  // namespace launcher::settings
