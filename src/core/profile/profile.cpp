/*
 * Holds the operator profile: an INI text parsed into a map of lower-cased "section\nkey" names to
 * trimmed values, plus a fingerprint of that text. Parse builds a Profile from any text, and
 * Embedded parses the compiled-in text once per process and swaps in the fingerprint that was
 * stored at build time. Find, Require and Get all look values up through the same lower-cased key,
 * and AnsiCodepage is Get with a default. FindProgramFingerprint works apart from any Profile and
 * scans a program's bytes for the fingerprint kept behind kFingerprintMark.
 */
#include "core/profile/profile.hpp"

#include <algorithm>
#include <cctype>

#include "core/common/error.hpp"
#include "core/common/short_digest.hpp"
#include "core/profile/embedded.hpp"

namespace launcher::profile {

namespace {

std::string_view Trim(std::string_view s) {
    const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool IsLowerHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// The '\n' separator cannot occur in a parsed name, because Parse splits lines on it, so distinct
// section and key pairs never map to the same string.
std::string MapKey(std::string_view section, std::string_view key) {
    return Lower(section) + '\n' + Lower(key);
}

}  // namespace

Profile Profile::Parse(std::string_view ini_text) {
    Profile profile;
    // The fingerprint covers the whole text as given, comments and blank lines included.
    profile.fingerprint_ = ShortDigest(ini_text);
    std::string section;
    // Every line is counted, blanks and comments too, so the 1-based number in the error message
    // matches the line in the file.
    int line_number = 0;
    while (!ini_text.empty()) {
        const std::size_t end = ini_text.find('\n');
        // Trim also removes a trailing '\r', because isspace counts it, so CR LF text parses like
        // LF text.
        std::string_view line = Trim(ini_text.substr(0, end));
        ini_text.remove_prefix(end == std::string_view::npos ? ini_text.size() : end + 1);
        ++line_number;
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            // Only the brackets and the surrounding spaces are removed; the case is kept here and
            // folded later by MapKey. "[]" leaves the section empty, so any key line after it
            // throws.
            section = std::string(Trim(line.substr(1, line.size() - 2)));
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos || section.empty()) {
            throw SettingError("profile line " + std::to_string(line_number) +
                               " is neither a [section] nor a key = value line");
        }
        // A repeated key overwrites the earlier value, so the last one in the text wins. A value
        // may be empty: Find returns it as "", while Require treats it as missing.
        profile.values_[MapKey(section, Trim(line.substr(0, eq)))] =
            std::string(Trim(line.substr(eq + 1)));
    }
    return profile;
}

const Profile& Profile::Embedded() {
    // The function-local static is built once, on first use; if Parse throws, the next call tries
    // again.
    static const Profile embedded = [] {
        Profile profile = Parse(EmbeddedProfileText());
        // The build-time fingerprint replaces the one Parse computed over the same text.
        profile.fingerprint_ = std::string(EmbeddedProfileFingerprint());
        return profile;
    }();
    return embedded;
}

std::optional<std::string> Profile::Find(std::string_view section, std::string_view key) const {
    const auto it = values_.find(MapKey(section, key));
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

std::string Profile::Require(std::string_view section, std::string_view key) const {
    // An empty value fails like an absent one. Get, by contrast, returns the empty string.
    if (auto value = Find(section, key); value && !value->empty()) return *value;
    throw SettingError("operator profile lacks [" + std::string(section) + "] " +
                       std::string(key));
}

std::string Profile::Get(std::string_view section, std::string_view key,
                         std::string_view fallback) const {
    return Find(section, key).value_or(std::string(fallback));
}

// The default applies only when the key is absent; a present but empty value returns "".
std::string Profile::AnsiCodepage() const { return Get("text", "ansi_codepage", "CP936"); }

std::optional<std::string> FindProgramFingerprint(std::string_view program) {
    constexpr std::size_t kDigits = 32;
    // The next search starts one byte past each hit, so every occurrence is tried in turn and the
    // first one followed by 32 lower-case hex digits wins. A mark near the end that has fewer than
    // 32 bytes after it yields a shorter substring and is skipped.
    for (std::size_t at = program.find(kFingerprintMark); at != std::string_view::npos;
         at = program.find(kFingerprintMark, at + 1)) {
        const std::string_view digits = program.substr(at + kFingerprintMark.size(), kDigits);
        // The mark alone also stands in programs that look for it; only the one with its
        // digits counts.
        if (digits.size() == kDigits && std::all_of(digits.begin(), digits.end(), IsLowerHex))
            return std::string(digits);
    }
    return std::nullopt;
}

}  // namespace launcher::profile
