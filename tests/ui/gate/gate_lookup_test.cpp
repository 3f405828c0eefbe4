// Host names of the servers: looked up off the UI thread, remembered for the tree, and never
// overtaking a later choice.
#include <QElapsedTimer>

#include "ui/gate/gate_link_fixture.hpp"

namespace launcher::ui {
namespace {

TEST_F(GateLinkTest, RefusedConnectionAndUnresolvedHost) {
    const testing::RefusedPort port;
    auto refused = Server("127.0.0.1", port.Port());
    link_.ConnectServer(refused.get());
    ASSERT_TRUE(WaitForText("无法连接服务器"));
    EXPECT_EQ(host_.lines.back().first, TMessageType::mtError);
    EXPECT_FALSE(link_.TryConnecting());
    EXPECT_EQ(host_.buttons.back(), false);

    // A failed look-up opens without an address; the next click looks the host up again.
    auto unknown = Server("unknown.test", 7000);
    for (int click = 1; click <= 2; ++click) {
        host_.lines.clear();
        link_.ConnectServer(unknown.get());
        ASSERT_TRUE(WaitForText("服务器连接异常"));
        EXPECT_EQ(Lookups("unknown.test"), click);
    }
}

TEST_F(GateLinkTest, CacheEntryKeepsTheFirstPortAndResolvesOnce) {
    LocalGate first;
    LocalGate second;
    auto a = Server("gate.test", first.Port());
    auto b = Server("gate.test", second.Port());
    link_.ConnectServer(a.get());
    ASSERT_TRUE(WaitForText("服务器状态良好"));
    // Same host, other port: one shared entry, which keeps the first port, yet the second
    // server is connected (it is not taken for the gate already connected).
    link_.ConnectServer(b.get());
    ASSERT_TRUE(WaitForText("服务器状态良好"));
    EXPECT_EQ(second.Accepted(), 1);
    EXPECT_EQ(link_.CurrentServer().CurServerPort, second.Port());
    link_.ConnectServer(a.get());
    ASSERT_TRUE(WaitForText("服务器状态良好"));
    EXPECT_EQ(Lookups("gate.test"), 1);
    const gate::TServerConnectInfo* entry = link_.ServerConnectList().GetServer("gate.test");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->FPort, first.Port());
    EXPECT_EQ(entry->FIP, "127.0.0.1");
    EXPECT_TRUE(entry->FConnect);
    EXPECT_EQ(link_.ServerConnectList().GetServer("127.0.0.1"), entry);
}

TEST_F(GateLinkTest, ComboResolvesOnlyNames) {
    LocalGate gate;
    auto named = Server("gate.test", gate.Port());
    auto dotted = Server("127.0.0.1", gate.Port());
    link_.ServerComboboxChange(named.get(), false);
    link_.ServerComboboxChange(named.get(), false);  // no cache on this path
    link_.ServerComboboxChange(dotted.get(), false);
    ASSERT_TRUE(WaitForText("服务器状态良好"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Lookups("gate.test") == 2; }, 60000));
    EXPECT_EQ(Lookups("127.0.0.1"), 0);
    EXPECT_EQ(link_.CurrentServer().CurServerIP, "127.0.0.1");
}

TEST_F(GateLinkTest, ASlowLookupNeitherBlocksNorOvertakesALaterChoice) {
    LocalGate slow_gate;
    LocalGate gate;
    auto slow = Server("slow.test", slow_gate.Port());
    auto fast = Server("127.0.0.1", gate.Port());
    for (const bool tree : {true, false}) {
        host_.lines.clear();
        QElapsedTimer clock;
        clock.start();
        tree ? link_.ConnectServer(slow.get()) : link_.ServerComboboxChange(slow.get(), false);
        EXPECT_LT(clock.elapsed(), 1000) << tree;
        EXPECT_TRUE(host_.lines.empty()) << tree;  // waiting for the address
        tree ? link_.ConnectServer(fast.get()) : link_.ServerComboboxChange(fast.get(), false);
        ASSERT_TRUE(WaitForText("服务器状态良好")) << tree;
        ReleaseSlowLookups();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Lookups("slow.test") == (tree ? 1 : 2); }, 60000));
        QTest::qWait(100);
        EXPECT_EQ(host_.lines.back().second, "服务器状态良好") << tree;
        EXPECT_EQ(link_.CurrentServer().CurServerPort, gate.Port()) << tree;
        EXPECT_EQ(slow_gate.Accepted(), 0) << tree;
        ReleaseSlowLookups(false);
    }
    // The late answer still fills the cache: choosing the server again needs no look-up.
    EXPECT_EQ(link_.ServerConnectList().GetServer("slow.test")->FIP, "127.0.0.1");
    link_.ConnectServer(slow.get());
    ASSERT_TRUE(WaitForText("服务器状态良好"));
    EXPECT_EQ(slow_gate.Accepted(), 1);
    EXPECT_EQ(Lookups("slow.test"), 2);
}

}  // namespace
}  // namespace launcher::ui
