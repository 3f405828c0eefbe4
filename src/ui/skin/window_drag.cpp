/*
 * Press handles only the left button and first asks the window system to move the window. When
 * that succeeds, no drag state is kept, so Move and Release decline and their events go on to the
 * control. Otherwise Press records where the cursor sits relative to the window, and Move keeps
 * that offset.
 */
#include "ui/skin/window_drag.hpp"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace launcher::ui {

bool WindowDrag::Press(QWidget& control, QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return false;
    QWidget* window = control.window();
    if (QWindow* handle = window->windowHandle(); handle && handle->startSystemMove())
        return true;
    dragging_ = true;
    // With the cursor at (500,300) and the window at (450,280), the offset is (50,20). A later
    // cursor at (600,400) then places the window at (550,380).
    offset_ = event->globalPosition().toPoint() - window->pos();
    return true;
}

bool WindowDrag::Move(QWidget& control, QMouseEvent* event) {
    if (!dragging_ || !(event->buttons() & Qt::LeftButton))
        return false;
    control.window()->move(event->globalPosition().toPoint() - offset_);
    return true;
}

bool WindowDrag::Release(QMouseEvent* event) {
    if (!dragging_ || event->button() != Qt::LeftButton)
        return false;
    dragging_ = false;
    return true;
}

}  // namespace launcher::ui
