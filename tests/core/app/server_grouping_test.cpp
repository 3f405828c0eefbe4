/*
 * Tests GroupServersByName, which turns a flat server list into tree entries, each group header
 * followed by its servers. Also tests MatchesRememberedServer, which compares a server's text id
 * with a remembered number.
 */
#include "core/app/server_grouping.hpp"

#include <gtest/gtest.h>

namespace launcher::app {
namespace {

// Writes a group entry as "[name]" and a server entry as " name", telling them apart by whether
// the entry points at a server.
std::string Describe(const std::vector<ServerTreeEntry>& entries) {
    std::string out;
    for (const ServerTreeEntry& e : entries) {
        out += e.server ? " " + e.server->DisplayName : "[" + e.group + "]";
    }
    return out;
}

TEST(ServerGrouping, GroupsInOrderOfFirstServerCaseSensitive) {
    catalogue::TServerList servers(nullptr);
    for (auto [group, name] : {std::pair{"A", "a1"}, {"B", "b1"}, {"A", "a2"}, {"a", "x"},
                               {"B", "b2"}}) {
        auto& item = servers.Add();
        item.GroupName = group;
        item.DisplayName = name;
    }
    // Groups appear in the order of their first server, and members keep list order even when not
    // adjacent. "A" and "a" stay separate groups, and an empty list gives no entries.
    EXPECT_EQ(Describe(GroupServersByName(servers)), "[A] a1 a2[B] b1 b2[a] x");
    EXPECT_TRUE(GroupServersByName(catalogue::TServerList(nullptr)).empty());
}

TEST(ServerGrouping, RememberedServerMatchesDecimalIdsOnly) {
    catalogue::TServerItem item;
    // The id must be an integer in plain decimal text; leading zeros and a minus sign are
    // accepted. Trailing letters or an empty id never match, not even against 0.
    const struct {
        const char* id;
        std::int32_t remembered;
        bool match;
    } cases[] = {{"12", 12, true}, {"012", 12, true}, {"12", 13, false},
                 {"12a", 12, false}, {"", 0, false}, {"-3", -3, true}};
    for (const auto& c : cases) {
        item.Srvid = c.id;
        EXPECT_EQ(MatchesRememberedServer(item, c.remembered), c.match) << c.id;
    }
}

}  // namespace
}  // namespace launcher::app
