/*
 * Drives LoadServerListFromJSONString with server-list documents and checks both results it fills:
 * the flat ServerList of TServerItem entries and the grouped Srvlist. Document wraps a serverData
 * array in the other fields the loader expects, and Names reads back the display names in list
 * order. The tests cover server order within and across groups, the per-server rules for ports,
 * states, tags and hosts, and whole-document failures that leave the list untouched. They also
 * show that repeated loads append.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/catalogue/server_info.hpp"
#include "core/common/error.hpp"

namespace launcher::catalogue {
namespace {

// A server list whose "serverData" is `servers` (a JSON array text) under two groups.
std::string Document(const std::string& servers, const std::string& groups =
                                                     R"([{"name":"电信","tag":1,"hide":0},
                                                         {"name":"网通","tag":2,"hide":1}])") {
    return R"({"resURL":"r","sceneURL":"s","gmResURL":"g","resVer":"v","refer":"f",
               "srvRoot":"example.test","custom":{"hideCopyright":1},
               "serverGroup":)" +
           groups + R"(,"serverData":)" + servers + "}";
}

// Returns the display names in list order, so a test can compare the whole order at once.
std::vector<std::string> Names(const TServerInfo& info) {
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < info.ServerList().Count(); ++i) {
        names.push_back(info.ServerList().Items(i).DisplayName);
    }
    return names;
}

TEST(Srvlist, ServersOfEachGroupArriveLastFirstGroupsInOrder) {
    TServerInfo info;
    // The tag-3 server matches no group and is dropped. X gives its port and state as strings and
    // is still accepted.
    ASSERT_TRUE(info.LoadServerListFromJSONString(Document(R"([
        {"tag":1,"srvname":"A","srvip":"a.test","port":7000,"state":2,"srvid":"11"},
        {"tag":2,"srvname":"X","srvip":"x.test","port":"7100","state":"1"},
        {"tag":1,"srvname":"B","srvip":"b.test","port":7000,"state":2},
        {"tag":1,"srvname":"C","srvip":"c.test","port":7000,"state":2},
        {"tag":3,"srvname":"nobody's","port":7000,"state":2}])")));
    // Within group 1 the servers come in reverse document order (C, B, A). Group 2's X follows
    // because groups keep the serverGroup order.
    EXPECT_EQ(Names(info), (std::vector<std::string>{"C", "B", "A", "X"}));
    // Index 2 is A, which comes after C and B from the same group.
    const TServerItem& a = info.ServerList().Items(2);
    EXPECT_EQ(a.GroupName, "电信");
    EXPECT_EQ(a.Host, "a.test");
    EXPECT_EQ(a.Port, 7000);
    EXPECT_EQ(a.Srvid, "11");
    EXPECT_EQ(a.State, 2);
    EXPECT_EQ(a.ImageIndex, 1);
    // Fields the document gives no value for stay empty.
    EXPECT_TRUE(a.ServerName.empty() && a.Key.empty() && a.IP.empty());
    EXPECT_TRUE(a.Active && a.Enable);
    const TServerItem& x = info.ServerList().Items(3);
    EXPECT_EQ(x.GroupName, "网通");
    EXPECT_EQ(x.Port, 7100);
    EXPECT_EQ(x.State, 1);

    const TSrvlist& list = info.Srvlist();
    EXPECT_EQ(list.srvRoot(), "example.test");
    EXPECT_EQ(list.sceneURL(), "s");
    EXPECT_EQ(list.custom().hideCopyright, 1);
    ASSERT_EQ(list.Count(), 2);
    // Group index 1 is the second serverGroup entry, whose hide is 1.
    EXPECT_EQ(list.GetItem(1)->Hide(), 1);
    EXPECT_EQ(list.GetItem(0)->Count(), 3);
    // GetItem answers nullptr for any index outside 0..Count-1 instead of failing, both for groups
    // and for servers within a group.
    EXPECT_EQ(list.GetItem(2), nullptr);
    EXPECT_EQ(list.GetItem(-1), nullptr);
    EXPECT_EQ(list.GetItem(0)->GetItem(3), nullptr);
}

TEST(Srvlist, PerServerRules) {
    // Port may be an integer or a digit string, and tag may be a string. An empty, missing,
    // non-digit or fractional port drops the server, and so does a state that is missing,
    // non-numeric or 5. With srvip absent or empty, the host becomes s<mainsrvid>-<srvRoot>, using
    // 0 when mainsrvid is missing. For example, 12 gives s12-example.test, and 8589934592 survives
    // in full.
    const struct {
        const char* server;  // one "serverData" element of group tag 1
        bool listed;
        const char* host;
        std::int32_t port;
    } cases[] = {
        {R"({"tag":1,"port":7000,"state":2,"srvip":"h"})", true, "h", 7000},
        {R"({"tag":1,"port":"7000","state":2,"srvip":"h"})", true, "h", 7000},
        {R"({"tag":"1","port":7000,"state":2,"srvip":"h"})", true, "h", 7000},
        {R"({"tag":1,"port":"","state":2})", false, "", 0},
        {R"({"tag":1,"state":2})", false, "", 0},
        {R"({"tag":1,"port":"70a","state":2})", false, "", 0},
        {R"({"tag":1,"port":7000.0,"state":2})", false, "", 0},
        {R"({"tag":1,"port":7000,"state":"up"})", false, "", 0},
        {R"({"tag":1,"port":7000})", false, "", 0},
        {R"({"tag":1,"port":7000,"state":5})", false, "", 0},
        {R"({"tag":1,"port":7000,"state":"5"})", false, "", 0},
        {R"({"tag":1,"port":7000,"state":0,"mainsrvid":12})", true, "s12-example.test", 7000},
        {R"({"tag":1,"port":7000,"state":3,"mainsrvid":12,"srvip":""})", true, "s12-example.test",
         7000},
        {R"({"tag":1,"port":7000,"state":3,"mainsrvid":8589934592})", true,
         "s8589934592-example.test", 7000},
        {R"({"tag":1,"port":7000,"state":3})", true, "s0-example.test", 7000},
        {R"({"tag":4294967297,"port":7000,"state":2})", false, "", 0},  // tags compare in 64 bits
    };
    for (const auto& c : cases) {
        // A fresh info per case matters because loading appends to the list instead of replacing
        // it.
        TServerInfo info;
        ASSERT_TRUE(info.LoadServerListFromJSONString(Document(std::string("[") + c.server + "]")))
            << c.server;
        ASSERT_EQ(info.ServerList().Count(), c.listed ? 1 : 0) << c.server;
        if (!c.listed)
            continue;
        EXPECT_EQ(info.ServerList().Items(0).Host, c.host) << c.server;
        EXPECT_EQ(info.ServerList().Items(0).Port, c.port) << c.server;
    }
}

TEST(Srvlist, StateZeroIsListedWithEmptyStateText) {
    TServerInfo info;
    // State 0 passes the state check and the server is listed, even though StateText has no text
    // for it.
    info.LoadServerListFromJSONString(Document(R"([{"tag":1,"port":7000,"state":0}])"));
    ASSERT_EQ(info.ServerList().Count(), 1);
    EXPECT_EQ(info.ServerList().Items(0).StateText(), "");
}

TEST(Srvlist, ServerMatchingSeveralGroupsJoinsEach) {
    TServerInfo info;
    // The server's tag 7 matches groups a and b, so it is added once for each. The group with tag
    // 8 gets none.
    info.LoadServerListFromJSONString(Document(R"([{"tag":7,"srvname":"S","port":1,"state":1}])",
                                               R"([{"name":"a","tag":7},{"name":"b","tag":7},
                                                   {"name":"empty","tag":8}])"));
    ASSERT_EQ(info.ServerList().Count(), 2);
    // The second copy carries the second group's name, following the serverGroup order.
    EXPECT_EQ(info.ServerList().Items(1).GroupName, "b");
    EXPECT_EQ(info.Srvlist().GetItem(2)->Count(), 0);
}

TEST(Srvlist, DocumentFailures) {
    // Each of these throws FormatError: a missing serverGroup, a missing custom, a missing
    // serverData, serverData given as an object, and a top-level array.
    const char* rejected[] = {
        R"({"custom":{},"serverData":[]})",
        R"({"serverGroup":[{"tag":1}],"serverData":[{"tag":1,"port":1,"state":1}]})",
        R"({"serverGroup":[{"tag":1}],"custom":{}})",
        R"({"serverGroup":[{"tag":1}],"custom":{},"serverData":{"tag":1,"port":1,"state":1}})",
        R"([])",
    };
    for (const char* document : rejected) {
        TServerInfo info;
        info.ServerList().Add();
        EXPECT_THROW(info.LoadServerListFromJSONString(document), FormatError) << document;
        // The item added before the call survives, so a rejected document changes nothing in the
        // server list.
        EXPECT_EQ(info.ServerList().Count(), 1) << document;
    }
}

TEST(Srvlist, GroupObjectGivesNoGroupsWithoutFailure) {
    TServerInfo info;
    ASSERT_TRUE(info.LoadServerListFromJSONString(
        Document(R"([{"tag":1,"port":7000,"state":2}])", R"({"name":"a","tag":1})")));
    // A serverGroup that is an object rather than an array yields zero groups. With no group to
    // match, no servers are listed either, yet the load still reports success.
    EXPECT_EQ(info.Srvlist().Count(), 0);
    EXPECT_EQ(info.ServerList().Count(), 0);
}

TEST(Srvlist, TextThatIsNotJsonDropsGroupsAndKeepsServers) {
    TServerInfo info;
    info.LoadServerListFromJSONString(Document(R"([{"tag":1,"port":7000,"state":2}])"));
    ASSERT_EQ(info.Srvlist().Count(), 2);
    // Text that is not JSON returns false and empties the groups, while the server loaded earlier
    // stays.
    EXPECT_FALSE(info.LoadServerListFromJSONString("<html>"));
    EXPECT_EQ(info.Srvlist().Count(), 0);
    EXPECT_EQ(info.ServerList().Count(), 1);
    // Empty text is treated the same way: the call returns false and the list is unchanged.
    EXPECT_FALSE(info.LoadServerListFromJSONString(""));
    EXPECT_EQ(info.ServerList().Count(), 1);
}

TEST(Srvlist, LoadingAppendsWithoutClearing) {
    TServerInfo info;
    const std::string document = Document(R"([{"tag":1,"port":7000,"state":2}])");
    info.LoadServerListFromJSONString(document);
    info.LoadServerListFromJSONString(document);
    // Loading the same one-server document twice gives two entries, so a caller must clear first
    // to replace the list.
    EXPECT_EQ(info.ServerList().Count(), 2);
}

}  // namespace
}  // namespace launcher::catalogue
