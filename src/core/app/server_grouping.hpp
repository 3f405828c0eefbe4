#pragma once
// The server tree's order: groups in the order of their first server, each followed by its
// servers in list order.

#include <string>
#include <vector>

#include "core/catalogue/server_item.hpp"

namespace launcher::app {

struct ServerTreeEntry {
    std::string group;                           // the group's name, for a group entry
    catalogue::TServerItem* server = nullptr;  // set for a server entry
};

// Group names compare exactly (case-sensitive).
std::vector<ServerTreeEntry> GroupServersByName(const catalogue::TServerList& servers);

// The server IDs compare as decimal integers; an ID that is not one never matches.
bool MatchesRememberedServer(const catalogue::TServerItem& server, std::int32_t remembered_id);

}  // namespace launcher::app
