#pragma once
// Files of the user's own: read only when they are what they claim to be (a regular file of
// this user, of bounded size), written readable by the user alone.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/settings/launcher_settings.hpp"

namespace launcher::store {

inline constexpr std::size_t kSettingsFileLimit = 1 << 20;

struct PrivateFileRead {
    enum class Outcome { kRead, kMissing, kRefused };
    Outcome outcome = Outcome::kMissing;
    std::string bytes;   // kRead: the content
    std::string reason;  // kRefused: why, for the user
};

// Opens without following a link and without blocking (a FIFO or device never hangs the
// caller), then checks the open file: a regular file owned by this user, at most `limit` bytes.
PrivateFileRead ReadPrivateFile(const std::filesystem::path& path, std::size_t limit);

// Writes a fresh file beside `path` with mode 0600 and renames it over `path`. Throws IoError.
void WritePrivateFile(const std::filesystem::path& path, std::string_view bytes);

// The settings file under these rules. A refused file keeps the defaults, is never overwritten
// in this run, and is reported once on standard error.
class PrivateSettingsAccess : public settings::SettingsFileAccess {
  public:
    std::optional<std::string> Read(const std::string& path) override;
    bool Write(const std::string& path, std::string_view bytes) override;

  private:
    std::set<std::string> refused_;
};

}  // namespace launcher::store
