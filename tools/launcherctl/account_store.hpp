#pragma once
// The accounts of the local account service: each name with a salted PBKDF2-HMAC-SHA256 hash of
// its password (never the password itself), kept in memory and, when a file is named, in a JSON
// file rewritten whole on every change.

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace launcherctl {

// Work factor of the stored hashes; the file records it beside each hash.
inline constexpr int kPasswordHashIterations = 20'000;

// PBKDF2-HMAC-SHA256 of `password` with `salt` as 64 lower-case hexadecimal digits.
std::string PasswordHash(std::string_view password, std::string_view salt, int iterations);

class AccountStore {
  public:
    // Accounts in memory only.
    AccountStore() = default;
    // Accounts loaded from `file` when it exists; every change is written back to it through a
    // temporary file (mode 0600) renamed over it. Throws IoError or FormatError when the file
    // cannot be read or is not an account file.
    explicit AccountStore(std::filesystem::path file);

    // False when the name is taken. Throws IoError when the file cannot be written; the account
    // is not added then.
    bool Add(const std::string& name, std::string_view password);

  private:
    void Save(const nlohmann::json& accounts) const;

    std::mutex mutex_;
    std::optional<std::filesystem::path> file_;
    nlohmann::json accounts_ = nlohmann::json::object();  // name -> salt, iterations, hash
};

}  // namespace launcherctl
