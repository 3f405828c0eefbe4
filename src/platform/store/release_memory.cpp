/*
 * Remembers the highest release number seen per role, in a section whose name lists the trusted
 * key ids, so a different key set starts from nothing. Highest takes the larger of the value
 * remembered in this run and the one in the file. Remember records the value in memory first and
 * then tries to store it, ignoring I/O failure, so the in-run value holds even when the file
 * cannot be written.
 */
#include "platform/store/release_memory.hpp"

#include <charconv>
#include <system_error>

#include "core/common/error.hpp"
#include "core/settings/ini_file.hpp"
#include "platform/store/user_dirs.hpp"

namespace launcher::store {

namespace {

constexpr std::string_view kCodepage = "UTF-8";

std::optional<std::uint64_t> WholeNumber(const std::optional<std::string>& text) {
    std::uint64_t value = 0;
    if (!text)
        return std::nullopt;
    // Unsigned parse: a minus sign, trailing text, empty text or a value above 64 bits gives
    // nothing.
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (text->empty() || error != std::errc() || end != text->data() + text->size())
        return std::nullopt;
    return value;
}

}  // namespace

std::filesystem::path IniReleaseMemory::DefaultFile() {
    return ConfigFolder() / "vesk-launcher" / "releases.ini";
}

IniReleaseMemory::IniReleaseMemory(std::span<const trust::PublicKey> keys,
                                   std::filesystem::path file)
    : file_(std::move(file)), section_("keys") {
    for (const trust::PublicKey& key : keys)
        section_ += " " + trust::KeyIdText(key.id);
}

std::optional<std::uint64_t> IniReleaseMemory::Highest(std::string_view role) const {
    std::optional<std::uint64_t> highest;
    if (const auto found = this_run_.find(role); found != this_run_.end())
        highest = found->second;
    // An unreadable file leaves only this run's value; a lower number in the file never lowers it.
    try {
        const auto stored =
            WholeNumber(settings::ReadIniFile(file_.string(), kCodepage).Find(section_, role));
        if (stored && (!highest || *stored > *highest))
            highest = stored;
    } catch (const IoError&) {
    }
    return highest;
}

void IniReleaseMemory::Remember(std::string_view role, std::uint64_t release) {
    // Overwrites this run's value and the stored one, even with a lower number.
    this_run_[std::string(role)] = release;
    try {
        std::error_code error;
        std::filesystem::create_directories(file_.parent_path(), error);
        auto document = settings::ReadIniFile(file_.string(), kCodepage);
        document.WriteString(section_, role, std::to_string(release));
        settings::WriteIniFile(file_.string(), document);
    } catch (const IoError&) {
    }
}

}  // namespace launcher::store
