#pragma once
// The order of the catalogue fetch: the main list address, then the two backups, each once,
// with the status line of each fallback; and the fixed servers of local mode.

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "core/catalogue/server_item.hpp"

namespace launcher::app {

inline constexpr char kLocalModeWord[] = "local";

// Local mode: no main list address, or exactly "local" (byte for byte).
bool IsLocalMode(const std::string& main_address);

// Appends the three fixed local test servers (without clearing the list first).
void AddLocalTestServers(catalogue::TServerList& servers);

struct CatalogueFetch {
    // The document's body, or nothing when the request failed.
    std::function<std::optional<std::string>(const std::string& address)> get;
    // Applies a received body; false when the document was rejected.
    std::function<bool(const std::string& body)> apply;
    // A normal-kind status line.
    std::function<void(const std::string& text)> print;
};

// Tries the three addresses in order until one is fetched and applied; an empty address fails
// at once. Prints the fallback messages. Returns whether one address worked.
bool FetchModInfoWithFallbacks(const std::array<std::string, 3>& addresses,
                               const CatalogueFetch& fetch);

}  // namespace launcher::app
