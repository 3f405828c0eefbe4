/*
 * Keeps registry values in an INI file: each key becomes a section under HKEY_LOCAL_MACHINE and
 * each value name an entry. Every read parses the file again, and every write reads, changes one
 * entry and writes the whole document back. Integer values must be decimal text both ways. IoError
 * becomes nothing on read and false on write.
 */
#include "platform/store/registry_store.hpp"

#include <charconv>
#include <cstdint>
#include <system_error>

#include "core/common/error.hpp"
#include "core/settings/ini_file.hpp"
#include "platform/store/user_dirs.hpp"

namespace launcher::store {

namespace {

constexpr std::string_view kCodepage = "UTF-8";

// The values of the launcher live under HKEY_LOCAL_MACHINE.
std::string SectionName(std::string_view key) {
    std::string section = "HKEY_LOCAL_MACHINE";
    // Example: "Software\X" and "\Software\X" both give "HKEY_LOCAL_MACHINE\Software\X"; an empty
    // key gives the root with a trailing backslash.
    if (key.empty() || key.front() != '\\')
        section += '\\';
    return section += key;
}

bool IsDecimal(std::string_view text) {
    // Accepts only a whole signed 64-bit decimal: a leading minus is allowed, but a plus sign,
    // spaces, trailing text ("12a") or an overflowing value are not; empty text is rejected.
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::filesystem::path IniRegistryStore::DefaultFile() {
    return ConfigFolder() / "vesk-launcher" / "registry.ini";
}

IniRegistryStore::IniRegistryStore(std::filesystem::path file) : file_(std::move(file)) {}

std::optional<std::string> IniRegistryStore::ReadRegistryValue(launch::RegistryKind kind,
                                                               std::string_view key,
                                                               std::string_view name) const {
    try {
        auto value = settings::ReadIniFile(file_.string(), kCodepage).Find(SectionName(key), name);
        // A stored integer value that is not decimal counts as absent.
        if (value && kind == launch::RegistryKind::kInteger && !IsDecimal(*value)) {
            return std::nullopt;
        }
        return value;
    } catch (const IoError&) {
        return std::nullopt;
    }
}

bool IniRegistryStore::WriteRegistryValue(launch::RegistryKind kind, std::string_view key,
                                          std::string_view name, std::string_view text) {
    if (kind == launch::RegistryKind::kInteger && !IsDecimal(text))
        return false;
    // A line break could not stay inside one INI entry.
    if (text.find_first_of("\r\n") != std::string_view::npos)
        return false;
    try {
        std::error_code error;
        // The error is ignored; if the folder is still missing, the write below fails.
        std::filesystem::create_directories(file_.parent_path(), error);
        auto document = settings::ReadIniFile(file_.string(), kCodepage);
        document.WriteString(SectionName(key), name, text);
        settings::WriteIniFile(file_.string(), document);
        return true;
    } catch (const IoError&) {
        return false;
    }
}

}  // namespace launcher::store
