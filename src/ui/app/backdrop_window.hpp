#pragma once
// The backdrop window: the application's main window (taskbar button, title caption), lying
// exactly under the launcher window and painting the skin's semi-transparent images with
// per-pixel alpha. It never takes activation, and hosts the one-second timer that makes the
// first connection once the server tree is filled.

#include <QList>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace launcher::ui {

class TMainForm;
class TuClientApp;

// Skin images carrying this tag are drawn by the backdrop instead of the launcher window.
inline constexpr int kBackdropImageTag = 9999;

class TSplashForm_Login_VeskM2 : public QWidget {
    Q_OBJECT
public:
    TSplashForm_Login_VeskM2(const QString& title, TuClientApp* controller);

    void SetMainForm(TMainForm* form);
    // Dialogs brought in front of the launcher window when the application is activated.
    void SetFrontDialogs(QList<QPointer<QWidget>> dialogs) { front_dialogs_ = std::move(dialogs); }
    // Whether the display runs at 32 bits per pixel; without it nothing is painted.
    void SetTrueColor(bool true_color) { true_color_ = true_color; }

    void AlginMainForm();
    void UpdateForm();
    void BringLauncherToFront();
    // A second start asked for the launcher: shown, no longer minimised, in front.
    void ComeToFront();
    // Gives the keyboard focus to the launcher window (its account field at first).
    void FocusLauncher();
    // Takes the launcher window's position and size and repaints (after a drag of that window).
    void FollowMainForm();
    // Draws the launcher window's images tagged for the backdrop, at their places.
    void PaintImages(QPainter& painter) const;

signals:
    // The first time the window was painted.
    void FirstPainted();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void TimerTimer();
    void ShapeToImages();
    void PaintBackdrop();

    TuClientApp* controller_;
    QPointer<TMainForm> main_form_;
    QList<QPointer<QWidget>> front_dialogs_;
    QTimer timer_;
    bool true_color_ = true;
    bool following_ = false;
    bool painted_ = false;
    QSize shaped_size_;  // the size the window shape was last cut for
    QPoint drag_offset_;
};

}  // namespace launcher::ui
