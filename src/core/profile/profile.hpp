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

private:
    std::map<std::string, std::string> values_;  // "section\nkey" in lower case
};

}  // namespace launcher::profile
