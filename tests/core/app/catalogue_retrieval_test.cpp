/*
 * Tests FetchModInfoWithFallbacks, which tries three catalogue addresses in order through a
 * CatalogueFetch of download, apply and print callbacks, plus the local-mode helpers. The Fetch
 * helper records every requested address and printed message, so each case can check how far the
 * fallback went.
 */
#include "core/app/catalogue_retrieval.hpp"

#include <gtest/gtest.h>

#include <map>

namespace launcher::app {
namespace {

const char kFail1[] = "获取主服务器列表信息失败,正在尝试获取1号备用列表";
const char kFail2[] = "获取1号备用服务器列表信息失败,正在尝试获取2号备用列表";
const char kFail3[] = "无法获取服务器列表...";

// What one fallback run did: the addresses asked for, the messages printed, and the overall
// result.
struct FetchRun {
    std::vector<std::string> requested;
    std::vector<std::string> printed;
    bool result = false;
};

// `documents`: address -> body; "rejected" bodies fail to apply; unknown addresses fail.
FetchRun Fetch(const std::array<std::string, 3>& addresses,
          const std::map<std::string, std::string>& documents) {
    FetchRun run;
    // The first callback logs the address and returns its mapped body, or nullopt for an unknown
    // address. The second accepts any body except "rejected", so a download can succeed yet fail
    // to apply. The third collects the printed text.
    CatalogueFetch fetch{
        [&](const std::string& address) -> std::optional<std::string> {
            run.requested.push_back(address);
            const auto it = documents.find(address);
            if (it == documents.end()) return std::nullopt;
            return it->second;
        },
        [](const std::string& body) { return body != "rejected"; },
        [&](const std::string& text) { run.printed.push_back(text); },
    };
    run.result = FetchModInfoWithFallbacks(addresses, fetch);
    return run;
}

TEST(CatalogueRetrieval, FallsBackInOrderWithItsMessages) {
    const std::array<std::string, 3> urls = {"http://main", "http://b1", "http://b2"};
    // A failed main address prints kFail1 and a failed first backup prints kFail2. When all three
    // fail, kFail3 is printed and the result is false. A rejected body counts as a failure just
    // like a missing one.
    struct Case {
        std::map<std::string, std::string> documents;
        std::vector<std::string> printed;
        std::size_t requests;
        bool result;
    } cases[] = {
        {{{"http://main", "{}"}}, {}, 1, true},
        {{{"http://b1", "{}"}}, {kFail1}, 2, true},
        {{{"http://main", "rejected"}, {"http://b2", "{}"}}, {kFail1, kFail2}, 3, true},
        {{}, {kFail1, kFail2, kFail3}, 3, false},
    };
    for (const Case& c : cases) {
        const FetchRun run = Fetch(urls, c.documents);
        EXPECT_EQ(run.printed, c.printed);
        EXPECT_EQ(run.requested.size(), c.requests);
        EXPECT_EQ(run.result, c.result);
    }
}

TEST(CatalogueRetrieval, EmptyBackupFailsAtOnceButStillPrints) {
    // Empty backup addresses are never requested, yet their messages are still printed, so the
    // output matches a full three-address failure.
    const FetchRun run = Fetch({"http://main", "", ""}, {});
    EXPECT_EQ(run.requested, std::vector<std::string>{"http://main"});
    EXPECT_EQ(run.printed, (std::vector<std::string>{kFail1, kFail2, kFail3}));
}

TEST(CatalogueRetrieval, LocalModeIsEmptyOrExactlyLocal) {
    // Only an empty value or the exact text "local" means local mode; case and a trailing space
    // both matter.
    EXPECT_TRUE(IsLocalMode(""));
    EXPECT_TRUE(IsLocalMode("local"));
    EXPECT_FALSE(IsLocalMode("Local"));
    EXPECT_FALSE(IsLocalMode("local "));
}

TEST(CatalogueRetrieval, LocalServersAppendWithoutClearing) {
    // Each call appends three entries without clearing, so two calls give six and entry 3 starts
    // the second copy. The list is made with a null owner.
    catalogue::TServerList servers(nullptr);
    AddLocalTestServers(servers);
    AddLocalTestServers(servers);
    ASSERT_EQ(servers.Count(), 6);
    EXPECT_EQ(servers.Items(0).DisplayName, "本地测试(127.0.0.1:7000)");
    EXPECT_EQ(servers.Items(2).Host, "192.168.1.1");
    EXPECT_EQ(servers.Items(3).Host, "127.0.0.1");
    for (std::int32_t i = 0; i < servers.Count(); ++i) {
        EXPECT_EQ(servers.Items(i).GroupName, "本地测试");
        EXPECT_EQ(servers.Items(i).Port, 7000);
        EXPECT_EQ(servers.Items(i).ImageIndex, 1);
    }
}

}  // namespace
}  // namespace launcher::app
