/*
 * Checks TServerInfo from three sides: the values a new object and a new server item start with,
 * the counters and texts derived from them, and how Clear and destruction treat the owned
 * collections. Each test builds its own TServerInfo, so no state is shared between tests. The
 * destruction test attaches fake nodes from a FakeTree and reads back the order in which they were
 * deleted.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/catalogue/server_info.hpp"
#include "fake_views.hpp"

namespace launcher::catalogue {
namespace {

using ::testing::ElementsAre;

TEST(ServerInfo, ValuesAtCreation) {
    TServerInfo info;
    // The server list is created with the info object as its owner, so Owner() points back at the
    // container.
    EXPECT_EQ(info.ServerList().Owner(), &info);
    // Summing the three counts checks in one comparison that every collection starts empty; any
    // non-zero count fails it.
    EXPECT_EQ(info.UpdateItems().Count() + info.ServerList().Count() + info.SecurityFiles().Count(),
              0);
    EXPECT_TRUE(info.ResFolder().empty());
    EXPECT_TRUE(info.ClassicsUI);
    EXPECT_FALSE(info.FullScreen);
    EXPECT_TRUE(info.VBlank);
    EXPECT_TRUE(info.Do3D);
    EXPECT_EQ(info.DisplaySize, TDisplaySize::ds1024);
    EXPECT_FALSE(info.EnabledMini);
    EXPECT_FALSE(info.LoginVerZip);
    EXPECT_EQ(info.LoginVerKind, TupDownKind::dkHttp);
    EXPECT_EQ(info.ClientType, 0);
    EXPECT_TRUE(info.AutoClientType);
    EXPECT_EQ(info.MaxClient, 3);
    EXPECT_EQ(info.AssistantKind, 0);
    EXPECT_TRUE(info.CreateShortCut);
    // The sixteen ID flags are gathered in this fixed order so that ElementsAre can check each
    // default by position. Reordering one list without the other breaks the match.
    const bool flags[] = {info.IDLetterNum, info.IDFirstLetter, info.IDShowName,   info.IDNameReq,
                          info.IDShowBirth, info.IDBirthReq,    info.IDQSReq,      info.IDShowQS,
                          info.IDQQReq,     info.IDMailReq,     info.IDShowMobile, info.IDMobileReq,
                          info.IDShowID,    info.IDShowQQ,      info.IDIDReq,      info.IDShowMail};
    EXPECT_THAT(flags, ElementsAre(false, false, true, false, true, false, false, true, false,
                                   false, true, false, true, true, false, true));
    EXPECT_TRUE(info.Modinfo().ServerLstUrl().empty());
    EXPECT_EQ(info.Modinfo().urlsuffix, 0);
    EXPECT_EQ(info.Srvlist().Count(), 0);
}

TEST(ServerInfo, NewServerItemDefaults) {
    TServerInfo info;
    const TServerItem& server = info.ServerList().Add();
    EXPECT_EQ(server.ImageIndex, -1);
    // The item's own ImageIndex field and the base TuCollectionItem accessor reached through the
    // cast are separate values: -1 and 8 on a fresh item.
    EXPECT_EQ(static_cast<const TuCollectionItem&>(server).ImageIndex(), 8);
    EXPECT_TRUE(server.Active);
    EXPECT_TRUE(server.Enable);
    EXPECT_TRUE(server.Srvid.empty());
    EXPECT_EQ(server.Port, 0);
    EXPECT_EQ(server.State, 0);
}

TEST(ServerInfo, StateText) {
    // States 1 to 4 each have a text. Zero, five, negatives and the int32 maximum all give an
    // empty text.
    const struct {
        std::int32_t state;
        const char* text;
    } cases[] = {{1, "-新服"}, {2, "-畅通"}, {3, "-爆满"}, {4, "-维护"},
                 {0, ""},      {5, ""},      {-1, ""},     {2147483647, ""}};
    // A list with a null owner is enough here, since StateText is read from the item alone.
    TServerList servers(nullptr);
    TServerItem& server = servers.Add();
    for (const auto& c : cases) {
        server.State = c.state;
        EXPECT_EQ(server.StateText(), c.text) << c.state;
    }
}

TEST(ServerInfo, SetResFolderReplacesOnlyEmpty) {
    TServerInfo info;
    // Only an empty argument is replaced by the default folder. A single space counts as a value
    // and is stored as given.
    info.SetResFolder("");
    EXPECT_EQ(info.ResFolder(), "VeskResource\\");
    info.SetResFolder("Data\\");
    EXPECT_EQ(info.ResFolder(), "Data\\");
    info.SetResFolder(" ");
    EXPECT_EQ(info.ResFolder(), " ");
}

TEST(ServerInfo, CountersCountEveryItemByDownType) {
    TServerInfo info;
    EXPECT_EQ(
        info.FileCount() + info.SysFileCount() + info.BgFileCount() + info.DownIfNeedFileCount(),
        0);
    for (const auto type : {TutDownType::dtSystem, TutDownType::dtBackground,
                            TutDownType::dtBackground, TutDownType::dtDownIfNeed}) {
        TUpdateItem& item = info.UpdateItems().Add();
        item.DownType = type;
        // Disabling every item shows that the counters ignore Enable. Four disabled items still
        // give FileCount 4, split as 1 system, 2 background and 1 download-if-needed.
        item.Enable = false;
    }
    EXPECT_EQ(info.FileCount(), 4);
    EXPECT_EQ(info.SysFileCount(), 1);
    EXPECT_EQ(info.BgFileCount(), 2);
    EXPECT_EQ(info.DownIfNeedFileCount(), 1);
}

TEST(ServerInfo, ClearResetsCatalogueValuesAndKeepsTheRest) {
    TServerInfo info;
    info.ServerList().Add();
    info.UpdateItems().Add();
    info.SecurityFiles().Add();
    info.LoginURL = info.PayURL = info.HomeURL = info.ContactURL = "u";
    info.MiniPwd = info.MiniURL = "m";
    info.ClassicsUI = false;
    info.FullScreen = true;
    info.VBlank = info.Do3D = false;
    info.DisplaySize = TDisplaySize::ds800;
    info.EnabledMini = true;
    info.AssistantKind = 2;
    info.LoginVerURL = "http://127.0.0.1/l.exe";
    info.LoginVerMD5 = "md5";
    info.MaxClient = 9;
    info.IDNameReq = true;
    info.SetResFolder("R\\");
    info.Modinfo().SetServerLstUrl("list");

    // Clear empties the server and update lists but keeps the one security file. It resets the
    // URLs, the mini settings and the display options to their creation defaults. Login version
    // data, MaxClient, the ID flags, the resource folder and Modinfo keep the values set above.
    info.Clear();
    EXPECT_EQ(info.ServerList().Count(), 0);
    EXPECT_EQ(info.UpdateItems().Count(), 0);
    EXPECT_EQ(info.SecurityFiles().Count(), 1);
    EXPECT_EQ(
        info.LoginURL + info.PayURL + info.HomeURL + info.ContactURL + info.MiniPwd + info.MiniURL,
        "");
    EXPECT_TRUE(info.ClassicsUI);
    EXPECT_FALSE(info.FullScreen);
    EXPECT_TRUE(info.VBlank);
    EXPECT_TRUE(info.Do3D);
    EXPECT_EQ(info.DisplaySize, TDisplaySize::ds1024);
    EXPECT_FALSE(info.EnabledMini);
    EXPECT_EQ(info.AssistantKind, 0);
    EXPECT_EQ(info.LoginVerURL, "http://127.0.0.1/l.exe");
    EXPECT_EQ(info.LoginVerMD5, "md5");
    EXPECT_EQ(info.MaxClient, 9);
    EXPECT_TRUE(info.IDNameReq);
    EXPECT_EQ(info.ResFolder(), "R\\");
    EXPECT_EQ(info.Modinfo().ServerLstUrl(), "list");
}

TEST(ServerInfo, DestroysUpdateItemsThenServersThenSecurityFiles) {
    testing::FakeTree tree;
    {
        TServerInfo info;
        info.SecurityFiles().Add().SetNode(tree.Make("security"));
        info.ServerList().Add().SetNode(tree.Make("server"));
        info.UpdateItems().Add().SetNode(tree.Make("update"));
    }
    // The fake tree records node deletions, so this order shows that update items are destroyed
    // first, then servers, then security files.
    EXPECT_THAT(tree.deleted, ElementsAre("update", "server", "security"));
}

}  // namespace
}  // namespace launcher::catalogue
