#pragma once
// The registry values of the launcher, kept in an INI file of ours in the user's configuration
// folder: one section per key (root included), one entry per value name. Names compare
// without regard to case, as in the registry.

#include <filesystem>

#include "core/launch/registry.hpp"

namespace launcher::store {

class IniRegistryStore final : public launch::IRegistryStore {
  public:
    // ConfigFolder()/vesk-launcher/registry.ini
    static std::filesystem::path DefaultFile();

    explicit IniRegistryStore(std::filesystem::path file = DefaultFile());

    std::optional<std::string> ReadRegistryValue(launch::RegistryKind kind, std::string_view key,
                                                 std::string_view name) const override;
    // Creates the folder when missing; replaces the file atomically.
    bool WriteRegistryValue(launch::RegistryKind kind, std::string_view key, std::string_view name,
                            std::string_view text) override;

  private:
    std::filesystem::path file_;
};

}  // namespace launcher::store
