#pragma once
// Scroll bars and selections in a control's own colours. A skin gives a list its background
// (`Color`) and text colour (`Font.Color`); the track takes the background and the handle and
// the selection lie between the two, so light and dark skins alike read well.

#include <QAbstractScrollArea>
#include <QColor>

namespace launcher::ui {

struct OwnColours {
    QColor track;
    QColor handle;
    QColor selection;
};

OwnColours ColoursBetween(const QColor& back, const QColor& text);

// Draws the area's scroll bars and selection from its background and text colours now and
// again whenever they change.
void FollowOwnColours(QAbstractScrollArea& area);

}  // namespace launcher::ui
