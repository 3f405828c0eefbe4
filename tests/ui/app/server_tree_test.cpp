// Choosing in the server tree: by key as by click, and a group heading warns.
#include "ui/app/client_app_fixture.hpp"
#include "ui/gate/gate_link.hpp"
#include "ui/skin/image_button.hpp"

namespace launcher::ui {
namespace {

class ServerTreeTest : public ClientAppTest {
  protected:
    void SetUp() override {
        controller_ = MakeController(testing::DemoRecord("tree", server_.Url("/mod")));
        form_.show();
        ASSERT_TRUE(controller_->CheckServerInfo());
        ASSERT_TRUE(WaitForTree());
        // Connected and allowed to start, as after a good connection.
        controller_->SetLoginButtonsEnabled(true);
    }
    const gate::TCurrentServer& Current() { return controller_->GateLink().CurrentServer(); }
    bool StartEnabled() { return form_.findChild<TuStartBtton*>()->isEnabled(); }

    CatalogueServer server_;
    std::unique_ptr<TuClientApp> controller_;
};

TEST_F(ServerTreeTest, ArrowKeysConnectToTheServerTheyReach) {
    ASSERT_EQ(Tree().currentItem()->text(0), "二区");
    QTest::keyClick(&Tree(), Qt::Key_Down);
    EXPECT_EQ(Tree().currentItem()->text(0), "一区-畅通");
    EXPECT_EQ(Current().CurServerName, "一区");
    EXPECT_EQ(Current().CurServerPort, 7000);
    EXPECT_EQ(Texts().back(), "正在连接服务器");

    // Onto the next group's heading: no server there.
    QTest::keyClick(&Tree(), Qt::Key_Down);
    EXPECT_EQ(Tree().currentItem()->text(0), "网通区");
    EXPECT_EQ(statuses_.back(),
              std::make_pair(TMessageType::mtWaringin, std::string("请选择服务器...")));
    EXPECT_EQ(Current().CurServerName, "一区");
}

TEST_F(ServerTreeTest, ClickOnAGroupHeadingWarnsAndDisablesStart) {
    QTreeWidgetItem* group = Tree().topLevelItem(1);
    QTest::mouseClick(Tree().viewport(), Qt::LeftButton, {}, Tree().visualItemRect(group).center());
    EXPECT_EQ(statuses_.back(),
              std::make_pair(TMessageType::mtWaringin, std::string("请选择服务器...")));
    EXPECT_FALSE(StartEnabled());
    EXPECT_FALSE(controller_->GateLink().TryConnecting());

    // Below the last node there is none: nothing happens.
    const std::size_t lines = statuses_.size();
    controller_->SetLoginButtonsEnabled(true);
    QTest::mouseClick(Tree().viewport(), Qt::LeftButton, {},
                      QPoint(5, Tree().viewport()->height() - 2));
    EXPECT_EQ(statuses_.size(), lines);
    EXPECT_TRUE(StartEnabled());
}

}  // namespace
}  // namespace launcher::ui
