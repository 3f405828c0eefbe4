#pragma once
// Builds the launcher window's controls from a skin's object tree: the root's properties go to
// the window, every child object of a class registered for the skin becomes a control inside
// the control that encloses it. Objects of other classes are skipped with their children, and
// properties that do not exist or cannot take their value are skipped one by one.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <vector>

#include "core/skin/component.hpp"
#include "ui/skin/skin_value.hpp"

namespace launcher::ui {

class SkinPublished;

struct CreatedControl {
    QString class_name;
    QPointer<QWidget> widget;
};

// Creates a control of a registered skin class, or null for any other class name.
QWidget* CreateSkinControl(const std::string& class_name, QWidget* parent);

// `window` takes the root's properties. Returns the created controls in creation order.
std::vector<CreatedControl> BuildSkinControls(const skin::Object& root, QWidget& window,
                                              SkinPublished& window_properties,
                                              const SkinContext& context);

}  // namespace launcher::ui
