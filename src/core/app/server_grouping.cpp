/*
 * Orders servers for the tree view by group and matches a server against a remembered numeric ID.
 */
#include "core/app/server_grouping.hpp"

#include <charconv>
#include <list>

namespace launcher::app {

std::vector<ServerTreeEntry> GroupServersByName(const catalogue::TServerList& servers) {
    // A list holds the pointers so that matched servers can be erased during the scan. Each pass
    // takes the first remaining server's group and emits a group entry, then every remaining
    // server of that group. Servers A1, B2, A3 give A, A1, A3, B, B2.
    std::list<catalogue::TServerItem*> remaining;
    for (std::int32_t i = 0; i < servers.Count(); ++i) remaining.push_back(&servers.Items(i));

    std::vector<ServerTreeEntry> entries;
    while (!remaining.empty()) {
        const std::string group = remaining.front()->GroupName;
        entries.push_back({group, nullptr});
        for (auto it = remaining.begin(); it != remaining.end();) {
            if ((*it)->GroupName == group) {
                entries.push_back({group, *it});
                it = remaining.erase(it);
            } else {
                ++it;
            }
        }
    }
    return entries;
}

bool MatchesRememberedServer(const catalogue::TServerItem& server, std::int32_t remembered_id) {
    const std::string& id = server.Srvid;
    std::int32_t value = 0;
    // from_chars must consume the whole ID: "5x", " 5", "+5" and values outside the int32 range
    // never match, while "-1" parses.
    const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), value);
    return error == std::errc() && end == id.data() + id.size() && value == remembered_id;
}

}  // namespace launcher::app
