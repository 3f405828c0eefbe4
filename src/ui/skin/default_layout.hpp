#pragma once
// The layout of a launcher whose file carries no usable skin: the same skinned control classes,
// placed on a plain painted background by which the window can be dragged.

#include <QString>

class QWidget;

namespace launcher::ui {

void BuildBuiltInLayout(QWidget& window, const QString& title);

}  // namespace launcher::ui
