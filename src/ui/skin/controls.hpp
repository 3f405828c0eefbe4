#pragma once
// Skinned controls the controller works with. The skin reader creates them by class name.

#include <QLabel>

namespace launcher::ui {

// Status label: every one in the launcher window shows the controller's status lines.
class TuInfLable : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
};

}  // namespace launcher::ui
