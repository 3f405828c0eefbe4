#include "ui/app/backdrop_window.hpp"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include "ui/app/client_app.hpp"
#include "ui/app/screen_area.hpp"
#include "ui/app/window_focus.hpp"
#include "ui/skin/controls.hpp"
#include "ui/skin/main_form.hpp"

namespace launcher::ui {

namespace {

// Headless platforms cannot stack windows and warn on every request.
bool PlatformStacksWindows() {
    const QString platform = QGuiApplication::platformName();
    return platform != "offscreen" && platform != "minimal";
}

void Raise(QWidget* window) {
    if (window && PlatformStacksWindows())
        window->raise();
}

void Restore(QWidget* window) {
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
}

}  // namespace

TSplashForm_Login_VeskM2::TSplashForm_Login_VeskM2(const QString& title, TuClientApp* controller)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      controller_(controller) {
    setObjectName("TSplashForm_Login_VeskM2");
    setWindowTitle(title);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    resize(714, 344);
    CentreOnScreen(*this);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    BringLauncherToFront();
            });
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, &TSplashForm_Login_VeskM2::TimerTimer);
    timer_.start();
}

void TSplashForm_Login_VeskM2::SetMainForm(TMainForm* form) {
    main_form_ = form;
    connect(form, &TMainForm::DragMoved, this, &TSplashForm_Login_VeskM2::FollowMainForm);
}

void TSplashForm_Login_VeskM2::AlginMainForm() {
    if (following_ || !main_form_ || !main_form_->SkinLoaded())
        return;
    main_form_->move(pos());
    Raise(main_form_);
}

void TSplashForm_Login_VeskM2::FollowMainForm() {
    if (!main_form_)
        return;
    following_ = true;  // our own move must not push the launcher window back
    setGeometry(main_form_->geometry());
    following_ = false;
    UpdateForm();
}

void TSplashForm_Login_VeskM2::UpdateForm() {
    if (!true_color_)
        return;
    ShapeToImages();
    update();
}

// Without a compositing window manager the window system shows transparent pixels as black;
// cutting the window to its drawn pixels keeps its outline right there too.
void TSplashForm_Login_VeskM2::ShapeToImages() {
    // The images are placed once; a drag only moves the window, so its shape stays.
    if (QGuiApplication::platformName() == "offscreen" || size().isEmpty() ||
        size() == shaped_size_)
        return;
    shaped_size_ = size();
    QImage drawn(size(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    {
        QPainter painter(&drawn);
        PaintImages(painter);
    }
    QRegion shape;
    for (int y = 0; y < drawn.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        for (int x = 0; x < drawn.width();) {
            if (qAlpha(line[x]) == 0) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < drawn.width() && qAlpha(line[x]) > 0)
                ++x;
            shape += QRect(start, y, x - start, 1);
        }
    }
    if (shape.isEmpty())
        return clearMask();
    setMask(shape);
}

void TSplashForm_Login_VeskM2::BringLauncherToFront() {
    AlginMainForm();
    if (main_form_ && main_form_->isVisible())
        Raise(main_form_);
    for (const QPointer<QWidget>& dialog : front_dialogs_) {
        if (dialog && dialog->isVisible())
            Raise(dialog);
    }
}

void TSplashForm_Login_VeskM2::ComeToFront() {
    // The minimise button minimises both windows; both come back.
    Restore(this);
    if (main_form_)
        Restore(main_form_);
    Raise(this);
    BringLauncherToFront();
    FocusLauncher();
}

// The backdrop never takes the focus; the launcher window does, on its account field until the
// player has focused another field. A button keeps no focus across a minimising: Enter would
// press the minimise button again.
void TSplashForm_Login_VeskM2::FocusLauncher() {
    if (!main_form_ || !main_form_->isVisible())
        return;
    if (!qobject_cast<QLineEdit*>(main_form_->focusWidget())) {
        if (auto* account = LastCreated<TuIDEdit>(*main_form_); account && account->isVisible())
            account->setFocus();
        else
            main_form_->setFocus();
    }
    ReturnFocusTo(main_form_);
}

// Restored from its taskbar entry, the backdrop brings the launcher window back with it (the
// minimise button minimised both).
void TSplashForm_Login_VeskM2::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && !isMinimized() && main_form_ &&
        main_form_->isMinimized()) {
        Restore(main_form_);
        Raise(main_form_);
        FocusLauncher();
    }
}

// A close request of the window manager asks the player; the backdrop never just hides. The
// closes of an ending event loop are not spontaneous and go through.
void TSplashForm_Login_VeskM2::closeEvent(QCloseEvent* event) {
    if (!controller_ || !event->spontaneous())
        return QWidget::closeEvent(event);
    event->ignore();
    controller_->CloseLauncher();
}

void TSplashForm_Login_VeskM2::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    AlginMainForm();
    // Once this window is mapped: a window manager honours the launcher window as this one's
    // transient only when this one is already managed (stacked above it, minimised with it).
    QTimer::singleShot(0, this, [this] {
        if (main_form_ && isVisible()) {
            main_form_->show();
            AlginMainForm();
            FocusLauncher();
        }
    });
}

void TSplashForm_Login_VeskM2::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    AlginMainForm();
}

void TSplashForm_Login_VeskM2::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    AlginMainForm();
}

void TSplashForm_Login_VeskM2::mousePressEvent(QMouseEvent* event) {
    drag_offset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void TSplashForm_Login_VeskM2::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - drag_offset_);
}

void TSplashForm_Login_VeskM2::paintEvent(QPaintEvent*) {
    PaintBackdrop();
    if (!painted_) {
        painted_ = true;
        emit FirstPainted();
    }
}

void TSplashForm_Login_VeskM2::PaintBackdrop() {
    if (!true_color_ || !main_form_)
        return;
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    PaintImages(painter);
}

void TSplashForm_Login_VeskM2::PaintImages(QPainter& painter) const {
    if (!true_color_ || !main_form_)
        return;
    for (QObject* child : main_form_->children()) {
        const auto* image = qobject_cast<TuImage*>(child);
        if (!image || SkinTag(*image) != kBackdropImageTag)
            continue;
        const QPixmap picture = image->Picture();
        if (!picture.isNull())
            painter.drawPixmap(image->pos(), picture);
    }
}

void TSplashForm_Login_VeskM2::TimerTimer() {
    if (controller_ && controller_->TakeConnectPending())
        controller_->ConnectSelectedServer();
}

}  // namespace launcher::ui
