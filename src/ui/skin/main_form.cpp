#include "ui/skin/main_form.hpp"

#include <QFont>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "ui/skin/controls.hpp"

namespace launcher::ui {

namespace {
constexpr int kWidth = 867;
constexpr int kHeight = 461;
}  // namespace

TMainForm::TMainForm(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName("MainForm");
    setWindowTitle("MainForm");
    resize(kWidth, kHeight);
    QFont font("Tahoma");
    font.setPixelSize(11);
    setFont(font);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

void TMainForm::BuildDefaultLayout(const QString& title) {
    auto* caption = new QLabel(title, this);
    caption->setGeometry(24, 14, 600, 32);
    caption->setStyleSheet("color: #f5d58a; font-size: 20px; font-weight: bold;");

    auto* tree = new TuTreeView(this);
    tree->setObjectName("ServerTree");
    tree->setGeometry(24, 56, 300, 330);
    tree->setStyleSheet(
        "background: #1d1a17; color: #e8e0d0; font-size: 13px;"
        " selection-background-color: #4a3420;");

    auto* status = new TuInfLable(this);
    status->setObjectName("InfLable");
    status->setGeometry(24, 398, 819, 24);
    status->setStyleSheet("font-size: 12px; padding-left: 6px;");

    const QString button_style =
        "QPushButton { background: #7a4b1c; color: #fff3d6; border: 1px solid #c08a3e;"
        " font-size: 15px; } QPushButton:disabled { background: #4a3a2a; color: #9a8a70; }";
    auto* start = new TuStartBtton(this);
    start->setText("开始游戏");
    start->setGeometry(683, 330, 160, 48);
    start->setStyleSheet(button_style);
    start->setEnabled(false);

    auto* reg = new TuRegisterButton(this);
    reg->setText("注册账号");
    reg->setGeometry(683, 270, 160, 40);
    reg->setStyleSheet(button_style);
    reg->setEnabled(false);

    auto* config = new TuConfigButton(this);
    config->setText("游戏设置");
    config->setGeometry(683, 210, 160, 40);
    config->setStyleSheet(button_style);

    auto* close = new TuCloseButton(this);
    close->setText("×");
    close->setGeometry(kWidth - 44, 12, 28, 28);
    close->setStyleSheet(button_style);
}

void TMainForm::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor(58, 40, 26));
    gradient.setColorAt(1, QColor(24, 18, 14));
    painter.fillRect(rect(), gradient);
    painter.setPen(QColor(192, 138, 62));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TMainForm::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    dragging_ = true;
    drag_offset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void TMainForm::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return QWidget::mouseMoveEvent(event);
    move(event->globalPosition().toPoint() - drag_offset_);
    emit DragMoved();
}

void TMainForm::mouseReleaseEvent(QMouseEvent* event) {
    dragging_ = false;
    QWidget::mouseReleaseEvent(event);
}

}  // namespace launcher::ui
