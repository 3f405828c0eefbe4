#pragma once
// Dragging the window by one of its controls, as by a title bar: the window system moves it
// where it can (the same as the move-by-dragging system command), else the control follows
// the mouse itself.

#include <QMouseEvent>
#include <QPoint>
#include <QWidget>

namespace launcher::ui {

class WindowDrag {
  public:
    // Each answers whether it took the event.
    bool Press(QWidget& control, QMouseEvent* event);
    bool Move(QWidget& control, QMouseEvent* event);
    bool Release(QMouseEvent* event);

  private:
    bool dragging_ = false;
    QPoint offset_;
};

// A control by which the user drags its window.
template <class Base>
class DragsWindow : public Base {
  public:
    using Base::Base;

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (!drag_.Press(*this, event))
            Base::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!drag_.Move(*this, event))
            Base::mouseMoveEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (!drag_.Release(event))
            Base::mouseReleaseEvent(event);
    }

  private:
    WindowDrag drag_;
};

}  // namespace launcher::ui
