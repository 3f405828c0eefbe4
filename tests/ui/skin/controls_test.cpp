/*
 * Tests the skinned controls one class at a time. The fixture installs a FakeApplication as the
 * controller the controls call, and it makes every control as a child of one plain window,
 * applying skin properties through SetPublished. Most tests click or key a control and compare the
 * recorded call names. The rest grab the drawn picture and check single pixels or palette entries
 * against colours from the skin. The fake is registered in the constructor and cleared in the
 * destructor, so it is unset before the window and the controls it owns are destroyed.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include <cstdlib>
#include <functional>
#include <stdexcept>

#include "core/skin/skin_block.hpp"
#include "support/skin_objects.hpp"
#include "ui/skin/controls.hpp"
#include "ui/skin/own_colours.hpp"
#include "ui/skin/web_browser.hpp"

namespace launcher::ui {
namespace {

using namespace testing;

// Records the controls' calls; a hook may look at the control while the call runs.
class FakeApplication : public IuApplication {
  public:
    // Runs after the name is recorded, so a hook can look at the control in the middle of its
    // call, click it again or throw from inside the handler.
    std::function<void()> on_call;
    // One entry per call, in call order; OpenURL entries carry the address after a space, so every
    // button can be checked against one flat list.
    std::vector<std::string> calls;

    void StartGame() override { Call("StartGame"); }
    void CloseLauncher() override { Call("CloseLauncher"); }
    void ShowNewAccount() override { Call("ShowNewAccount"); }
    void ShowChangePassword() override { Call("ShowChangePassword"); }
    void ShowGetBackPassword() override { Call("ShowGetBackPassword"); }
    void OpenURL(const QString& address) override { Call("OpenURL " + address.toStdString()); }
    void ShowGameSetting() override { Call("ShowGameSetting"); }
    void Repair() override { Call("Repair"); }
    void DropDownResolution() override { Call("DropDownResolution"); }
    void ShowPhoneRegAccount() override { Call("ShowPhoneRegAccount"); }
    void SetLoginPasswd() override { Call("SetLoginPasswd"); }

  private:
    // The name is pushed before the hook runs, so a call whose hook throws is still counted; the
    // guarded-button test relies on that.
    void Call(std::string name) {
        calls.push_back(std::move(name));
        if (on_call)
            on_call();
    }
};

// Members are destroyed after the destructor body, window_ before app_, so the controls go away
// while no application is set.
class ControlsTest : public ::testing::Test {
  protected:
    // Every control made here calls into app_ until the destructor clears it; the close-button
    // test clears it early to reach the fallback.
    ControlsTest() { SetApplication(&app_); }
    ~ControlsTest() override { SetApplication(nullptr); }

    // The control is owned by window_ and lives until window_ is destroyed or a test deletes it.
    // Properties are applied in the given order with an empty SkinContext, so a later property
    // sees the effect of an earlier one.
    template <class Control>
    Control& Make(std::vector<skin::Property> properties = {}) {
        auto* control = new Control(&window_);
        for (const skin::Property& p : properties)
            control->SetPublished(p.name, p.value, SkinContext{});
        return *control;
    }

    FakeApplication app_;
    QWidget window_;
};

// Each button class maps to exactly one controller call, and the URL button passes its URL
// property through unchanged.
TEST_F(ControlsTest, EachButtonMakesItsOneCall) {
    Make<TuStartBtton>().click();
    Make<TuConfigButton>().click();
    Make<TuRegisterButton>().click();
    Make<TuChangePassButton>().click();
    Make<TuGetBackPassButton>().click();
    Make<TuRepairButton>().click();
    Make<TuResolutionButton>().click();
    Make<TuCloseButton>().click();
    Make<TuURLButton>({P("URL", Text("http://127.0.0.1:1/pay"))}).click();
    EXPECT_EQ(app_.calls,
              (std::vector<std::string>{"StartGame", "ShowGameSetting", "ShowNewAccount",
                                        "ShowChangePassword", "ShowGetBackPassword", "Repair",
                                        "DropDownResolution", "CloseLauncher",
                                        "OpenURL http://127.0.0.1:1/pay"}));
}

// Tab goes from first to start because they are the window's first two children, made in that
// order. The window must be active before key clicks reach the focused control.
TEST_F(ControlsTest, PictureButtonsAreReachedWithTabAndPressedWithSpaceOrEnter) {
    auto& first = Make<TuConfigButton>();
    auto& start = Make<TuStartBtton>();
    window_.show();
    window_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    first.setFocus();
    QTest::keyClick(&first, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &start);
    // Space, Return and keypad Enter each press the button once, giving three StartGame calls.
    QTest::keyClick(&start, Qt::Key_Space);
    QTest::keyClick(&start, Qt::Key_Return);
    QTest::keyClick(&start, Qt::Key_Enter);
    EXPECT_EQ(app_.calls, (std::vector<std::string>{"StartGame", "StartGame", "StartGame"}));
}

// The URL button is built with a URLKind identifier as well, and the test checks at the end that
// it was read into ukPayPage.
TEST_F(ControlsTest, GuardedButtonsAreDisabledDuringTheirCallAndEnabledAfterAFailure) {
    auto& url = Make<TuURLButton>(
        {P("URL", Text("http://127.0.0.1:1/")), P("URLKind", Ident("ukPayPage"))});
    auto& start = Make<TuStartBtton>();
    for (TuImageButton* button :
         {static_cast<TuImageButton*>(&url), static_cast<TuImageButton*>(&start)}) {
        bool enabled_during_call = true;
        app_.on_call = [&] {
            enabled_during_call = button->isEnabled();
            // Clicks while the button is disabled are ignored, which is why the call count below
            // stays at one per button.
            button->click();  // a second click while the first runs does nothing
            // The test gets past click only if the control stops this exception, and it must then
            // enable the button again.
            throw std::runtime_error("handler failed");
        };
        button->click();
        EXPECT_FALSE(enabled_during_call);
        EXPECT_TRUE(button->isEnabled());
    }
    EXPECT_EQ(app_.calls.size(), 2u);
    EXPECT_EQ(url.URLKind(), TuURLKind::ukPayPage);
}

// With no controller set, the close button falls back to closing the window it sits in.
TEST_F(ControlsTest, CloseButtonWithoutControllerClosesItsWindow) {
    SetApplication(nullptr);
    window_.show();
    Make<TuCloseButton>().click();
    EXPECT_FALSE(window_.isVisible());
}

// The switch is made unchecked and has a fixed size of 150 x 35 whatever the skin says. It toggles
// before calling the controller, so the hook already sees it checked.
TEST_F(ControlsTest, LoginExchangeTogglesBeforeTheControllerLooks) {
    auto& exchange = Make<TLoginExchange>({P("Check", Bool(false))});
    EXPECT_EQ(exchange.size(), QSize(150, 35));
    bool seen = false;
    app_.on_call = [&] { seen = exchange.isChecked(); };
    exchange.click();
    EXPECT_TRUE(seen);
    // A plain check button keeps its Check on a click: only the login switch toggles.
    auto& check = Make<TCheckImageButton>({P("Check", Bool(true))});
    check.click();
    EXPECT_TRUE(check.isChecked());
}

// A PNG and a one-frame GIF both give a still picture that is not null; only the GIF made with two
// frames counts as animated.
TEST_F(ControlsTest, OnlyAnAnimatedGifAnimates) {
    auto& still = Make<TuImage>(
        {P("Picture.Data", skin::Value::Binary(skin::MakePictureData(PngBytes(4, 4, Qt::red))))});
    auto& animated =
        Make<TuImage>({P("Picture.Data", skin::Value::Binary(skin::MakePictureData(GifBytes(2))))});
    auto& single_frame =
        Make<TuImage>({P("Picture.Data", skin::Value::Binary(skin::MakePictureData(GifBytes(1))))});
    EXPECT_FALSE(still.IsAnimated());
    EXPECT_FALSE(still.Picture().isNull());
    EXPECT_TRUE(animated.IsAnimated());
    EXPECT_FALSE(single_frame.IsAnimated());
    EXPECT_FALSE(single_frame.Picture().isNull());
}

TEST_F(ControlsTest, PasswordEditShowsStars) {
    auto& edit = Make<TuPWEdit>();
    window_.show();
    edit.setText("secret");
    EXPECT_EQ(edit.displayText(), "******");
}

// On a 120 x 22 box, pixel (0, 0) is the outline and (110, 11) lies inside the button picture's
// area at the right end. Both show up only when Ctl3D is false.
TEST_F(ControlsTest, ResolutionBoxDrawsOutlineAndButtonPictureOnlyWithoutCtl3D) {
    const Bytes arrow = PngBytes(17, 20, QColor(10, 200, 30));
    for (const bool ctl3d : {false, true}) {
        auto& box = Make<TuResolutionCombobox>(
            {P("Ctl3D", Bool(ctl3d)),
             P("ButtonPicture.Data", skin::Value::Binary(skin::MakePictureData(arrow)))});
        box.resize(120, 22);
        const QImage picture = box.grab().toImage();
        EXPECT_EQ(picture.pixelColor(0, 0) == QColor(127, 157, 185), !ctl3d);
        EXPECT_EQ(picture.pixelColor(110, 11) == QColor(10, 200, 30), !ctl3d);
    }
}

// Top-level items are groups and are yellow. Items given a server by SetServer are green when
// Active and red when not. A child with no server gets an invalid colour, which leaves its default
// colour in place.
TEST_F(ControlsTest, ServerTreeColoursGroupsAndServersByState) {
    auto& tree = Make<TuTreeView>();
    catalogue::TServerItem active, down;
    active.Active = true;
    down.Active = false;
    auto* group = new QTreeWidgetItem(&tree, {"电信"});
    TuTreeView::SetServer(new QTreeWidgetItem(group, {"一区"}), &active);
    TuTreeView::SetServer(new QTreeWidgetItem(group, {"二区"}), &down);
    new QTreeWidgetItem(group, {"说明"});
    const QModelIndex g = tree.model()->index(0, 0);
    EXPECT_EQ(TuTreeView::NodeColour(g), QColor(255, 255, 0));
    EXPECT_EQ(TuTreeView::NodeColour(tree.model()->index(0, 0, g)), QColor(0, 255, 0));
    EXPECT_EQ(TuTreeView::NodeColour(tree.model()->index(1, 0, g)), QColor(255, 0, 0));
    EXPECT_FALSE(TuTreeView::NodeColour(tree.model()->index(2, 0, g)).isValid());
}

// Equal up to the rounding of a blend.
bool Near(const QColor& a, const QColor& b) {
    // Alpha is ignored; a difference of up to 2 in each channel absorbs rounding in
    // ColoursBetween's blend.
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
           std::abs(a.blue() - b.blue()) <= 2;
}

// Light and dark skins alike: the tree's and the browser's scroll bars, and the tree's
// selection, are drawn in colours between the control's own background and text.
TEST_F(ControlsTest, ScrollBarsAndSelectionFollowTheControlsOwnColours) {
    // The first skin is white on black; the second reads, blue byte first, as red 0x0E, green 0x0A
    // and blue 0x08 behind light text.
    const struct {
        std::int64_t back;  // as a skin gives colours: blue, green, red
        std::int64_t text;
    } skins[] = {{0x00FFFFFF, 0x00000000}, {0x00080A0E, 0x00A0D8F0}};
    // The window is shown and exposed first, so the scroll areas shown later inside it can map
    // their scroll bars and be grabbed.
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    for (const auto& skin : skins) {
        // The two colour properties come after the box, so they are applied last.
        const auto coloured = [&](std::vector<skin::Property> box) {
            return With(std::move(box),
                        {P("Color", Int(skin.back)), P("Font.Color", Int(skin.text))});
        };
        auto& tree = Make<TuTreeView>(coloured(Box(0, 0, 150, 80)));
        // Twenty rows in an 80-pixel-high tree overflow it, and so do forty lines in the browser,
        // so both get a vertical scroll bar.
        for (int i = 0; i < 20; ++i)
            new QTreeWidgetItem(&tree, {QString("区%1").arg(i)});
        tree.setCurrentItem(tree.topLevelItem(0));
        auto& browser = Make<TuWebBrowser>(coloured(Box(160, 0, 150, 80)));
        browser.setPlainText(QString("新闻\n").repeated(40));
        const OwnColours expected =
            ColoursBetween(*SkinColour(Int(skin.back)), *SkinColour(Int(skin.text)));
        for (QAbstractScrollArea* area : {static_cast<QAbstractScrollArea*>(&tree),
                                          static_cast<QAbstractScrollArea*>(&browser)}) {
            area->show();
            const QScrollBar* bar = area->verticalScrollBar();
            ASSERT_TRUE(QTest::qWaitFor([bar] { return bar->isVisible(); }));
            const QImage picture = area->grab().toImage();
            // Points at the middle of the bar's width, mapped into the area's coordinates because
            // the grab is of the whole area. y = 6 lands on the handle at the top, and height - 3
            // lands on the track below it.
            const auto at = [&](int y) { return bar->mapTo(area, QPoint(bar->width() / 2, y)); };
            EXPECT_TRUE(Near(picture.pixelColor(at(6)), expected.handle)) << skin.back;
            EXPECT_TRUE(Near(picture.pixelColor(at(bar->height() - 3)), expected.track))
                << skin.back;
        }
        // The row's right end is sampled, 4 pixels in, where the selection background shows
        // without the item's text.
        const QRect row = tree.visualItemRect(tree.topLevelItem(0));
        const QImage picture = tree.viewport()->grab().toImage();
        EXPECT_TRUE(Near(picture.pixelColor(row.right() - 4, row.center().y()), expected.selection))
            << skin.back;
        // The resolution list's open list too: no white list with the desktop's selection.
        auto& resolutions = Make<TuResolutionCombobox>(coloured(Box(0, 90, 150, 22)));
        resolutions.addItems({"800x600", "1024x768"});
        const QPalette list = resolutions.view()->palette();
        EXPECT_EQ(list.color(QPalette::Base), *SkinColour(Int(skin.back)));
        EXPECT_EQ(list.color(QPalette::Text), *SkinColour(Int(skin.text)));
        EXPECT_TRUE(Near(list.color(QPalette::Highlight), expected.selection)) << skin.back;
        // The controls are deleted by hand so the next skin's controls are made in a window
        // without them.
        delete &tree;
        delete &browser;
        delete &resolutions;
    }
}

// A colour can be a name, a system name like clBtnFace, or a number read blue byte first:
// 0x00FF8000 gives red 0, green 0x80 and blue 0xFF. The negative number maps to the same grey as
// clBtnFace. clNone yields a value holding an invalid QColor, while an unknown name yields no
// value at all.
TEST_F(ControlsTest, ColoursByNameAndNumber) {
    const struct {
        skin::Value value;
        QColor colour;
    } cases[] = {
        {Ident("clRed"), QColor(255, 0, 0)},
        {Ident("clBtnFace"), QColor(240, 240, 240)},
        {Int(0x00FF8000), QColor(0, 128, 255)},
        {Int(-16777201), QColor(240, 240, 240)},
        {Ident("clNone"), QColor()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SkinColour(c.value), c.colour);
    EXPECT_FALSE(SkinColour(Ident("clNoSuchColour")).has_value());
}

}  // namespace
}  // namespace launcher::ui
