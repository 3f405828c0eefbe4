#pragma once
// Where a launcher with release keys remembers the highest release it accepted per document
// role: an INI file of ours in the user's configuration folder, one section per key set, so a
// launcher of another operator on the same desktop keeps its own numbers.

#include <filesystem>
#include <map>
#include <span>
#include <string>

#include "core/trust/release_policy.hpp"

namespace launcher::store {

class IniReleaseMemory final : public trust::ReleaseMemory {
  public:
    // ConfigFolder()/vesk-launcher/releases.ini
    static std::filesystem::path DefaultFile();

    // The section is named after the keys' ids.
    IniReleaseMemory(std::span<const trust::PublicKey> keys, std::filesystem::path file = DefaultFile());

    std::optional<std::uint64_t> Highest(std::string_view role) const override;
    // A file that cannot be written is no reason to refuse what was accepted: the number is
    // then kept for this run only.
    void Remember(std::string_view role, std::uint64_t release) override;

  private:
    std::filesystem::path file_;
    std::string section_;
    std::map<std::string, std::uint64_t, std::less<>> this_run_;
};

}  // namespace launcher::store
