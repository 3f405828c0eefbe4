/*
 * Builds skins as skin::Object trees, encrypts them into blocks with the profile's skin password,
 * writes them to a temporary file and loads them into a TMainForm through LoadFromSkinData. A
 * SkinSource gives the file, the block's offset and recorded size, the password and a text
 * context. The tests check which controls get built and where, the window's size and position, the
 * defaults set at binding, the fallback layout for unusable skins, and drag and backdrop
 * composition. They also cover the window shape, opacity, stacking order and tooltips. Most tests
 * reuse the fixture's form; table tests make a fresh TMainForm per case.
 */
#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>

#include "core/config/blowfish.hpp"
#include "core/profile/profile.hpp"
#include "core/skin/skin_block.hpp"
#include "support/skin_objects.hpp"
#include "ui/app/backdrop_window.hpp"
#include "ui/skin/controls.hpp"
#include "ui/skin/main_form.hpp"
#include "ui/skin/web_browser.hpp"

namespace launcher::ui {
namespace {

using namespace testing;

// Building and loading use the same key, so the wrong-key case below differs from a good skin only
// in its password.
std::string SkinPassword() {
    return profile::Profile::Embedded().Require("blowfish", "skin_password");
}

// The names come out in the order the form recorded its controls. In FullSkin that puts a panel
// just before the controls inside it, and leaves out whatever sits inside an unknown class.
std::vector<std::string> ClassesOf(const TMainForm& form) {
    std::vector<std::string> out;
    for (const CreatedControl& control : form.SkinControls())
        out.push_back(control.class_name.toStdString());
    return out;
}

class SkinWindowTest : public ::testing::Test {
  protected:
    SkinOutcome Load(const skin::Object& root, bool true_color = true) {
        return LoadBlock(skin::BuildSkinBlock(root, SkinPassword()), true_color);
    }

    // The block lies behind 100 bytes of stand-in program; `extra` shifts its recorded size.
    SkinOutcome LoadBlock(const Bytes& block, bool true_color = true, std::int64_t extra = 0) {
        // The block is written after 100 filler bytes, and the source points at offset 100. With
        // extra = 1 the recorded size runs one byte past the end of the file.
        const std::string path = folder_.filePath("launcher").toStdString();
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << std::string(100, '\x90');
        out.write(reinterpret_cast<const char*>(block.data()),
                  static_cast<std::streamsize>(block.size()));
        out.close();
        const SkinSource source{path, 100, static_cast<std::int64_t>(block.size()) + extra,
                                SkinPassword(), SkinContext{"CP936"}};
        return form_.LoadFromSkinData(source, true_color, "传奇");
    }

    // Loads into another window, for tables of skins.
    SkinOutcome LoadInto(TMainForm& form, const skin::Object& root) {
        // Unlike LoadBlock, the block starts at offset 0 of its own file and the context is left
        // empty.
        const std::string path = folder_.filePath("other").toStdString();
        const Bytes block = skin::BuildSkinBlock(root, SkinPassword());
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(block.data()),
                   static_cast<std::streamsize>(block.size()));
        return form.LoadFromSkinData(
            {path, 0, static_cast<std::int64_t>(block.size()), SkinPassword(), {}}, true, "t");
    }

    template <class Control>
    Control* Named(const char* name) {
        // findChild searches recursively by object name, so it also finds controls inside panels,
        // and it returns nullptr for one that was not built.
        return form_.findChild<Control*>(name);
    }

    QTemporaryDir folder_;
    TMainForm form_;
};

skin::Object FullSkin() {
    // The picture's alpha of 128 is what the composed-picture test blends.
    const Bytes png = PngBytes(40, 30, QColor(200, 120, 40, 128));
    // The form's Left and Top lie off any screen, for the centring test. The title carries an
    // unknown property and an OnClick handler between real ones. An unknown class wraps a known
    // button. A panel holds two buttons, and the status caption is text that binding must clear.
    return Obj(
        "TMainForm", "Launcher",
        {P("Left", Int(5000)), P("Top", Int(-300)), P("Width", Int(640)), P("Height", Int(420)),
         P("OnCreate", Ident("FormCreate")), P("Caption", Text("热血传奇"))},
        {Obj("TuImage", "Back",
             With(Box(0, 0, 640, 420),
                  {P("Picture.Data", skin::Value::Binary(skin::MakePictureData(png)))})),
         Obj("TuLable", "Title",
             With(Box(20, 10, 200, 24),
                  {P("Caption", Text("服务器列表")), P("Bogus", Int(1)),
                   P("OnClick", Ident("LableClick")), P("Font.Color", Ident("clYellow")),
                   P("Font.Style",
                     [] {
                         // A set value needs its kind and members filled in, so it is built in
                         // place by this lambda.
                         skin::Value set;
                         set.kind = skin::ValueKind::vaSet;
                         set.members = {"fsBold"};
                         return set;
                     }())})),
         Obj("TMysteryPanel", "Unknown", Box(0, 0, 10, 10),
             {Obj("TuStartBtton", "Hidden", Box(0, 0, 10, 10))}),
         Obj("TuForm", "Panel", Box(400, 200, 220, 200),
             {Obj("TuStartBtton", "Start",
                  With(Box(10, 120, 160, 48), {P("Picture", skin::Value::Binary(png))})),
              Obj("TuRegisterButton", "Register", Box(10, 60, 100, 30))}),
         Obj("TuChangePassButton", "ChangePw", Box(300, 10, 80, 24)),
         Obj("TuGetBackPassButton", "GetBack", Box(300, 40, 80, 24)),
         Obj("TuConfigButton", "Config", Box(300, 70, 80, 24)),
         Obj("TuInfLable", "Status", With(Box(20, 380, 600, 20), {P("Caption", Text("不应显示"))})),
         Obj("TuCurProgressBar", "Cur",
             With(Box(20, 350, 600, 10), {P("BorderColor", Int(0x00FF0000))})),
         Obj("TuAllProgressBar", "All", Box(20, 365, 600, 10)),
         Obj("TuTreeView", "Tree", With(Box(20, 40, 250, 300), {P("Color", Int(0x00202020))})),
         Obj("TuIDEdit", "Account", Box(400, 40, 150, 22)),
         Obj("TuPWEdit", "Password", Box(400, 70, 150, 22))});
}

// The unknown class and the button inside it are both missing, while the other 14 controls appear
// in reading order.
TEST_F(SkinWindowTest, BuildsRegisteredClassesInsideTheirParentsAndSkipsTheRest) {
    ASSERT_EQ(Load(FullSkin()), SkinOutcome::kLoaded);
    EXPECT_EQ(ClassesOf(form_),
              (std::vector<std::string>{
                  "TuImage", "TuLable", "TuForm", "TuStartBtton", "TuRegisterButton",
                  "TuChangePassButton", "TuGetBackPassButton", "TuConfigButton", "TuInfLable",
                  "TuCurProgressBar", "TuAllProgressBar", "TuTreeView", "TuIDEdit", "TuPWEdit"}));
    EXPECT_EQ(form_.objectName(), "Launcher");
    EXPECT_EQ(form_.windowTitle(), "热血传奇");
    EXPECT_EQ(Named<QWidget>("Hidden"), nullptr);  // inside an unknown class
    EXPECT_EQ(Named<TuStartBtton>("Start")->parentWidget(), Named<TuPanelForm>("Panel"));
    auto* title = Named<TuLable>("Title");
    EXPECT_EQ(title->text(), "服务器列表");
    // An unknown property and a foreign handler are skipped; the properties after them apply.
    EXPECT_EQ(title->palette().color(QPalette::WindowText), QColor(255, 255, 0));
    EXPECT_TRUE(title->font().bold());
    EXPECT_EQ(Named<TuTreeView>("Tree")->palette().color(QPalette::Base), QColor(32, 32, 32));
    EXPECT_EQ(Named<TuPWEdit>("Password")->echoMode(), QLineEdit::Password);
}

// The skin's Left and Top are dropped: the size follows Width and Height, and the centre lies
// within a pixel of the primary screen's available area.
TEST_F(SkinWindowTest, WindowStaysCentredWhateverTheSkinSays) {
    ASSERT_EQ(Load(FullSkin()), SkinOutcome::kLoaded);
    EXPECT_EQ(form_.size(), QSize(640, 420));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(std::abs(form_.geometry().center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(form_.geometry().center().y() - screen.center().y()), 1);
    EXPECT_TRUE(form_.SkinLoaded());
}

// Binding disables the four account buttons but not Config, clears the caption the skin gave the
// status label, and sets both bars to a 0..0 range with value 0.
TEST_F(SkinWindowTest, BindingDisablesAccountButtonsAndResetsStatusAndBars) {
    ASSERT_EQ(Load(FullSkin()), SkinOutcome::kLoaded);
    for (const char* name : {"Start", "Register", "ChangePw", "GetBack"})
        EXPECT_FALSE(Named<QWidget>(name)->isEnabled()) << name;
    EXPECT_TRUE(Named<QWidget>("Config")->isEnabled());
    EXPECT_TRUE(Named<TuInfLable>("Status")->text().isEmpty());
    for (const char* name : {"Cur", "All"}) {
        const auto* bar = Named<QProgressBar>(name);
        EXPECT_EQ(std::tuple(bar->minimum(), bar->maximum(), bar->value()), std::tuple(0, 0, 0));
    }
}

// The background image is tagged for the backdrop and hidden in the form only when true colour and
// TransparentColor are both on; otherwise it stays untagged and visible.
TEST_F(SkinWindowTest, ImagesGoToTheBackdropOnlyOnTrueColourWithAColourKey) {
    const struct {
        bool true_color;
        bool colour_key;
        bool tagged;
    } cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
    for (const auto& c : cases) {
        TMainForm form;
        skin::Object root = FullSkin();
        root.properties.push_back(P("TransparentColor", Bool(c.colour_key)));
        // The same file is rewritten for each case; an ofstream opened for output truncates it
        // even without trunc.
        const std::string path = folder_.filePath("k").toStdString();
        const Bytes block = skin::BuildSkinBlock(root, SkinPassword());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(block.data()), block.size());
        form.LoadFromSkinData(
            {path, 0, static_cast<std::int64_t>(block.size()), SkinPassword(), {}}, c.true_color,
            "t");
        const auto* image = form.findChild<TuImage*>("Back");
        EXPECT_EQ(SkinTag(*image) == kBackdropImageTag, c.tagged) << c.true_color << c.colour_key;
        EXPECT_EQ(image->isVisibleTo(&form), !c.tagged);
    }
}

// Each broken block is reported as kUnreadable. The form still falls back to its built-in 867 x
// 461 layout, with a tree and a close button, and SkinLoaded is still true.
TEST_F(SkinWindowTest, AnUnusableSkinLeavesTheBuiltInLayout) {
    const Bytes good = skin::BuildSkinBlock(FullSkin(), SkinPassword());
    const skin::Object empty = Obj("TMainForm", "Empty", {P("Width", Int(300))});
    const struct {
        const char* what;
        Bytes block;
        std::int64_t extra;
    } cases[] = {
        {"noise", Bytes(64, 0x5A), 0},
        {"wrong key", skin::BuildSkinBlock(FullSkin(), "another password"), 0},
        {"past the end of the file", good, 1},
        {"not compressed", config::EncryptStream(ToBytes("TPF0 plain"), SkinPassword()), 0},
        {"no control at all", skin::BuildSkinBlock(empty, SkinPassword()), 0},
    };
    for (const auto& c : cases) {
        TMainForm form;
        const std::string path = folder_.filePath("broken").toStdString();
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(c.block.data()), c.block.size());
        const SkinOutcome outcome = form.LoadFromSkinData(
            {path, 0, static_cast<std::int64_t>(c.block.size()) + c.extra, SkinPassword(), {}},
            true, "传奇");
        EXPECT_EQ(outcome, SkinOutcome::kUnreadable) << c.what;
        EXPECT_EQ(form.size(), QSize(867, 461)) << c.what;
        EXPECT_NE(form.findChild<TuTreeView*>(), nullptr) << c.what;
        EXPECT_NE(form.findChild<TuCloseButton*>(), nullptr) << c.what;
        EXPECT_TRUE(form.SkinLoaded());
    }
}

TEST_F(SkinWindowTest, AStreamEndingEarlyKeepsTheControlsBuiltBeforeTheEnd) {
    // The component stream is taken before compression and encryption, so the cut falls in the
    // readable stream itself.
    const Bytes stream = skin::WriteComponentStream(FullSkin());
    // Cut inside the third child: the image and the label stay.
    const Bytes cut(stream.begin(),
                    stream.begin() + static_cast<std::ptrdiff_t>(stream.size() / 2));
    // The cut stream is deflated and then encrypted, so only the stream inside is short and the
    // block decodes without error.
    const Bytes block = config::EncryptStream(skin::DeflateZlib(cut), SkinPassword());
    ASSERT_EQ(LoadBlock(block), SkinOutcome::kLoaded);
    // Only the first two controls are checked, because how many more survive depends on where the
    // half falls.
    ASSERT_GE(form_.SkinControls().size(), 2u);
    EXPECT_EQ(ClassesOf(form_)[0], "TuImage");
    EXPECT_EQ(ClassesOf(form_)[1], "TuLable");
}

TEST_F(SkinWindowTest, DraggingByALabelMovesTheWindowAndTheBackdropFollows) {
    ASSERT_EQ(Load(FullSkin()), SkinOutcome::kLoaded);
    // The form and the backdrop are linked both ways before the backdrop is shown.
    TSplashForm_Login_VeskM2 backdrop("传奇", nullptr);
    form_.SetBackdrop(&backdrop);
    backdrop.SetMainForm(&form_);
    backdrop.setGeometry(form_.geometry());
    backdrop.show();
    // The backdrop shows the launcher window once it is mapped itself.
    ASSERT_TRUE(QTest::qWaitFor([this] { return form_.isVisible(); }));
    auto* title = Named<TuLable>("Title");
    const QPoint start = form_.pos();
    // The press and the move are sent straight to the title label, with the left button held
    // during the move. The window must move by the same 30 x 20 as the mouse.
    const QPointF local(5, 5);
    const QPointF global = title->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(title, &press);
    QMouseEvent move(QEvent::MouseMove, local + QPointF(30, 20), global + QPointF(30, 20),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(title, &move);
    EXPECT_EQ(form_.pos(), start + QPoint(30, 20));
    // The backdrop's geometry must follow the window's new position.
    EXPECT_EQ(backdrop.geometry(), form_.geometry());
}

TEST_F(SkinWindowTest, TheComposedPictureShowsBackdropImagesUnderTheWindow) {
    ASSERT_EQ(Load(FullSkin()), SkinOutcome::kLoaded);
    TSplashForm_Login_VeskM2 backdrop("传奇", nullptr);
    form_.SetBackdrop(&backdrop);
    backdrop.SetMainForm(&form_);
    // (5, 405) lies outside the 40 x 30 picture, where only the plain colour (43, 58, 74) shows.
    // At (5, 5) the half-transparent picture blends over it, so red comes to about (200 + 43) / 2
    // = 121. At (100, 200) the tree's opaque background 0x00202020 covers everything.
    const QImage picture = form_.ComposedPicture();
    // Half-transparent orange over the plain desktop colour, where only the backdrop draws.
    EXPECT_EQ(picture.pixelColor(5, 405), QColor(43, 58, 74));  // outside the 40 x 30 picture
    const QColor soft = picture.pixelColor(5, 5);
    EXPECT_NEAR(soft.red(), (200 + 43) / 2, 2);
    EXPECT_EQ(picture.pixelColor(100, 200), QColor(32, 32, 32));  // the tree over it
}

// The window's shape follows its controls after the first show: a control shown later (the
// phone button a login-mode switch reveals), hidden or moved.
TEST_F(SkinWindowTest, TheShapeFollowsControlsShownHiddenOrMovedLater) {
    // Later starts hidden in a 30 x 20 box at (560, 100), so the point (570, 110) lies inside it.
    // After the move to (600, 150), (605, 155) lies inside instead.
    skin::Object root = FullSkin();
    root.children.push_back(
        Obj("TuConfigButton", "Later", With(Box(560, 100, 30, 20), {P("Visible", Bool(false))})));
    ASSERT_EQ(Load(root), SkinOutcome::kLoaded);
    form_.show();
    auto* later = Named<QWidget>("Later");
    EXPECT_FALSE(form_.AppliedShape().contains(QPoint(570, 110)));
    later->show();
    // The shape is waited for rather than read at once, since it may only follow a change once the
    // event loop has run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form_.AppliedShape().contains(QPoint(570, 110)); }));
    later->move(600, 150);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form_.AppliedShape().contains(QPoint(605, 155)); }));
    EXPECT_FALSE(form_.AppliedShape().contains(QPoint(570, 110)));
    later->hide();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form_.AppliedShape().contains(QPoint(605, 155)); }));
}

// AlphaBlendValue alone, or with AlphaBlend off, leaves the window opaque. With AlphaBlend on, 100
// gives 100 / 255, about 0.39, and 51 gives 0.2 with the two properties in the other order, so
// their order does not matter.
TEST_F(SkinWindowTest, OpacityComesFromAlphaBlendValueOnlyWhileAlphaBlendIsOn) {
    const struct {
        std::vector<skin::Property> properties;
        double opacity;
    } cases[] = {
        {{P("AlphaBlendValue", Int(100))}, 1.0},
        {{P("AlphaBlendValue", Int(100)), P("AlphaBlend", Bool(false))}, 1.0},
        {{P("AlphaBlendValue", Int(100)), P("AlphaBlend", Bool(true))}, 100 / 255.0},
        {{P("AlphaBlend", Bool(true)), P("AlphaBlendValue", Int(51))}, 0.2},
    };
    for (const auto& c : cases) {
        TMainForm form;
        skin::Object root = FullSkin();
        root.properties.insert(root.properties.end(), c.properties.begin(), c.properties.end());
        const std::string path = folder_.filePath("a").toStdString();
        const Bytes block = skin::BuildSkinBlock(root, SkinPassword());
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(block.data()), block.size());
        form.LoadFromSkinData(
            {path, 0, static_cast<std::int64_t>(block.size()), SkinPassword(), {}}, true, "t");
        // Cases are told apart in the failure message by their property count, which is unique
        // except for the last two.
        EXPECT_NEAR(form.windowOpacity(), c.opacity, 0.01) << c.properties.size();
    }
}

// Sets the flag and the child position on a copy, so the same button can be placed at different
// positions across cases.
skin::Object AtPosition(skin::Object object, std::int64_t position) {
    object.flags |= skin::kFlagChildPos;
    object.child_pos = position;
    return object;
}

// Stacking order of a window's or panel's controls, bottom first.
std::string Stacking(const QWidget& parent) {
    // A parent keeps its widget children in stacking order, bottom first, so joining their names
    // shows the order.
    std::string order;
    for (const QObject* child : parent.children()) {
        if (child->isWidgetType())
            order += child->objectName().toStdString();
    }
    return order;
}

// A position moves a control in its parent's stacking order when it is read, among the
// controls there so far; the ones read later stack above it. The topmost takes the click.
TEST_F(SkinWindowTest, APositionRestacksTheControlAmongItsSiblings) {
    // Every button has the same 50 x 50 box at (0, 0), so they all overlap and childAt(10, 10)
    // finds the topmost.
    const auto button = [](const char* name) {
        return Obj("TuConfigButton", name, Box(0, 0, 50, 50));
    };
    // For example, in the second case A and B are read first, then C at position 1 goes between
    // them, giving ACB with B on top. A position past the end (7) leaves a control where it is,
    // and a negative one (-3) acts like 0. In the last case the panel restacks its own children.
    const struct {
        std::vector<skin::Object> children;
        std::string order;
        std::string top;
    } cases[] = {
        {{button("A"), button("B"), AtPosition(button("C"), 0)}, "CAB", "B"},
        {{button("A"), button("B"), AtPosition(button("C"), 1)}, "ACB", "B"},
        {{button("A"), AtPosition(button("B"), 0), button("C")}, "BAC", "C"},
        {{AtPosition(button("A"), 7), button("B"), button("C")}, "ABC", "C"},
        {{button("A"), button("B"), AtPosition(button("C"), -3)}, "CAB", "B"},
        {{button("A"), Obj("TuForm", "P", Box(0, 0, 50, 50),
                           {button("X"), button("Y"), AtPosition(button("Z"), 0)})},
         "AP",
         "Y"},
    };
    for (const auto& c : cases) {
        TMainForm form;
        ASSERT_EQ(LoadInto(form, Obj("TMainForm", "Order", {}, c.children)), SkinOutcome::kLoaded);
        EXPECT_EQ(Stacking(form), c.order);
        // childAt returns the deepest child, so in the panel case the answer is Y inside P rather
        // than P.
        EXPECT_EQ(form.childAt(10, 10)->objectName().toStdString(), c.top) << c.order;
        if (auto* panel = form.findChild<QWidget*>("P")) {
            EXPECT_EQ(Stacking(*panel), "ZXY");
        }
    }
}

// A hint shows as a tooltip only where the skin switches hints on.
TEST_F(SkinWindowTest, HintsShowOnlyWithShowHint) {
    // A hint alone or with ShowHint false gives no tooltip. ShowHint true gives one even when it
    // comes before Hint.
    skin::Object root = FullSkin();
    root.children.push_back(
        Obj("TuConfigButton", "Quiet", With(Box(0, 0, 9, 9), {P("Hint", Text("设置"))})));
    root.children.push_back(
        Obj("TuConfigButton", "Off",
            With(Box(0, 0, 9, 9), {P("Hint", Text("设置")), P("ShowHint", Bool(false))})));
    root.children.push_back(
        Obj("TuConfigButton", "On",
            With(Box(0, 0, 9, 9), {P("ShowHint", Bool(true)), P("Hint", Text("设置"))})));
    ASSERT_EQ(Load(root), SkinOutcome::kLoaded);
    EXPECT_EQ(Named<QWidget>("Quiet")->toolTip(), "");
    EXPECT_EQ(Named<QWidget>("Off")->toolTip(), "");
    EXPECT_EQ(Named<QWidget>("On")->toolTip(), "设置");
}

}  // namespace
}  // namespace launcher::ui
