#pragma once
// The launcher window: borderless, 867 x 461 before a skin sizes it, centred, dragged by a press
// anywhere on its own surface. The skin reader fills it; a launcher without a skin gets the
// built-in layout.

#include <QPoint>
#include <QWidget>

namespace launcher::ui {

class TMainForm : public QWidget {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);

    // True once the skin (or the built-in layout) has been read and the window shown.
    bool SkinLoaded() const { return skin_loaded_; }
    void SetSkinLoaded(bool loaded) { skin_loaded_ = loaded; }

    // Controls for a launcher that carries no skin: title, server tree, status line, buttons.
    void BuildDefaultLayout(const QString& title);

signals:
    // The window was dragged to a new place; the backdrop window follows.
    void DragMoved();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool skin_loaded_ = false;
    bool dragging_ = false;
    QPoint drag_offset_;
};

}  // namespace launcher::ui
