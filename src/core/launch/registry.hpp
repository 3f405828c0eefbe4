#pragma once
// The registry-like store of per-machine values, and where the client directory is kept in it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace launcher::launch {

enum class RegistryKind {
    kText = 1,
    kInteger = 2,  // given and returned as decimal text
};

// Key of the client directory values; one value per channel, named by ExePathValueName.
inline constexpr std::string_view kExePathKey = "\\SOFTWARE\\REZazoze\\ExePath";

// "Path" followed by the channel in decimal: "Path3" for channel 3.
inline std::string ExePathValueName(std::int32_t channel) {
    return "Path" + std::to_string(channel);
}

class IRegistryStore {
  public:
    virtual ~IRegistryStore() = default;
    // The value trimmed of surrounding blanks; nothing when it or the store cannot be read.
    virtual std::optional<std::string> ReadRegistryValue(RegistryKind kind, std::string_view key,
                                                         std::string_view name) const = 0;
    // False when the value could not be stored.
    virtual bool WriteRegistryValue(RegistryKind kind, std::string_view key, std::string_view name,
                                    std::string_view text) = 0;
};

}  // namespace launcher::launch
