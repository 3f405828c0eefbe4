// The table of classes, properties and values that the skin check goes by matches what the
// window's controls take: every class it names is made, every property and value it names is
// taken, and names it lacks are refused.
#include <gtest/gtest.h>

#include "core/skin/vocabulary.hpp"
#include "support/skin_objects.hpp"
#include "ui/skin/main_form.hpp"
#include "ui/skin/skin_loader.hpp"
#include "ui/skin/skin_published.hpp"

namespace launcher::ui {
namespace {

using namespace testing;
using skin::PropertyKind;

// Builds the values a property of each kind must accept: one fixed value for most kinds, both
// booleans, a set holding every font style name at once, and an empty collection.
std::vector<skin::Value> Samples(const skin::PropertySpec& spec) {
    switch (spec.kind) {
        case PropertyKind::Integer:
            return {Int(12)};
        case PropertyKind::Boolean:
            return {Bool(true), Bool(false)};
        case PropertyKind::Text:
            return {Text("服务器")};
        case PropertyKind::Picture:
            return {skin::Value::Binary(PngBytes(2, 2, Qt::red))};
        case PropertyKind::FontStyle: {
            skin::Value set;
            set.kind = skin::ValueKind::vaSet;
            set.members.assign(skin::FontStyleNames().begin(), skin::FontStyleNames().end());
            return {set};
        }
        case PropertyKind::Collection: {
            skin::Value items;
            items.kind = skin::ValueKind::vaCollection;
            return {items};
        }
        case PropertyKind::Any:
            return {Int(1)};
        default:
            break;
    }
    // Colour, Cursor and choice kinds reach here: Colour gets a raw integer and every named
    // colour, and then the spec's own choices as well.
    std::vector<skin::Value> values;
    if (spec.kind == PropertyKind::Colour) {
        values.push_back(Int(0x00336699));
        for (const skin::NamedColour& colour : skin::ColourNames())
            values.push_back(Ident(std::string(colour.name)));
    }
    // A Cursor property uses the shared cursor name list instead of its own choices; any other
    // kind uses spec.choices, which adds nothing when empty.
    const auto names = spec.kind == PropertyKind::Cursor ? skin::CursorNames() : spec.choices;
    for (std::string_view name : names)
        values.push_back(Ident(std::string(name)));
    return values;
}

// Every listed property takes every sample value; an unlisted name and a wrong choice are refused.
void ExpectTakesTheTable(SkinPublished& target, std::span<const skin::PropertySpec> own,
                         const std::string& owner) {
    // Each property is checked from both the class's own table and the common table, so every
    // control must also take all common properties.
    for (const auto table : {own, skin::CommonProperties()}) {
        for (const skin::PropertySpec& spec : table) {
            for (const skin::Value& value : Samples(spec)) {
                EXPECT_TRUE(target.SetPublished(spec.name, value, SkinContext{}))
                    << owner << "." << spec.name << " = " << value.text;
            }
            // Only kinds whose values are names get the wrong-name check; "xxNoSuch" appears in
            // none of the lists.
            if (spec.kind == PropertyKind::Choice || spec.kind == PropertyKind::Cursor ||
                spec.kind == PropertyKind::Colour) {
                EXPECT_FALSE(target.SetPublished(spec.name, Ident("xxNoSuch"), SkinContext{}))
                    << owner << "." << spec.name;
            }
        }
    }
    EXPECT_FALSE(target.SetPublished("NoSuchProperty", Int(1), SkinContext{})) << owner;
}

// Each listed class must be made by the factory and must derive from SkinPublished, since
// dynamic_cast yields null otherwise.
TEST(SkinVocabulary, ControlsTakeWhatTheTableNames) {
    QWidget window;
    for (const skin::ClassSpec& spec : skin::SkinClasses()) {
        QWidget* control = CreateSkinControl(std::string(spec.name), &window);
        ASSERT_NE(control, nullptr) << spec.name;
        auto* published = dynamic_cast<SkinPublished*>(control);
        ASSERT_NE(published, nullptr) << spec.name;
        ExpectTakesTheTable(*published, spec.own, std::string(spec.name));
    }
    // The factory returns null for these two names.
    EXPECT_EQ(CreateSkinControl("TuStartButton", &window), nullptr);
    EXPECT_EQ(CreateSkinControl("TuLabel", &window), nullptr);
}

// The main form is held to the window's table together with the common table.
TEST(SkinVocabulary, TheWindowTakesWhatTheTableNames) {
    TMainForm form;
    ExpectTakesTheTable(form, skin::WindowProperties(), "TMainForm");
}

}  // namespace
}  // namespace launcher::ui
