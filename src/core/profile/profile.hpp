#pragma once
// The operator profile: every value that must match the launcher's peers (cipher passwords,
// gate alphabet and keys, env.json key, code page, service hosts). One INI text, compiled into
// the launcher and read by launcherctl.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace launcher::profile {

class Profile {
public:
    // Parses "[section]" lines and "key = value" lines; lines starting with ';' or '#' are
    // comments. Section and key names compare without regard to case; values are trimmed.
    // Throws SettingError on a line that is neither.
    static Profile Parse(std::string_view ini_text);
    // The profile compiled into this program.
    static const Profile& Embedded();

    std::optional<std::string> Find(std::string_view section, std::string_view key) const;
    // Throws SettingError naming the missing "[section] key".
    std::string Require(std::string_view section, std::string_view key) const;
    std::string Get(std::string_view section, std::string_view key, std::string_view fallback) const;

    // The system ANSI code page of this launcher ("[text] ansi_codepage", default CP936).
    std::string AnsiCodepage() const;

    // Tells profiles apart without giving their secrets away: the first 16 bytes of SHA-256 over
    // the profile text, as 32 lower-case hexadecimal digits. A launcher program carries the
    // fingerprint of the profile it was built with (FindProgramFingerprint).
    const std::string& Fingerprint() const { return fingerprint_; }

private:
    std::map<std::string, std::string> values_;  // "section\nkey" in lower case
    std::string fingerprint_;
};

// What precedes the fingerprint in a program's bytes.
inline constexpr std::string_view kFingerprintMark = "launcher-profile-fingerprint:";
// The fingerprint a launcher program carries, or nothing when it carries none.
std::optional<std::string> FindProgramFingerprint(std::string_view program);

}  // namespace launcher::profile
