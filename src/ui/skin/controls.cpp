#include "ui/skin/controls.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <exception>

namespace launcher::ui {

namespace {
IuApplication* g_application = nullptr;
}

IuApplication* Application() { return g_application; }
void SetApplication(IuApplication* application) { g_application = application; }

TuInfLable::TuInfLable(QWidget* parent) : QLabel(parent) {
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
}

namespace {

constexpr int kServerRole = Qt::UserRole + 1;

class ServerTreeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        QColor colour;
        if (!index.parent().isValid()) {
            colour = QColor(255, 255, 0);
        } else if (const auto* server = static_cast<const catalogue::TServerItem*>(
                       index.data(kServerRole).value<void*>())) {
            colour = server->Active ? QColor(0, 255, 0) : QColor(255, 0, 0);
        }
        if (colour.isValid()) {
            option->palette.setColor(QPalette::Text, colour);
            option->palette.setColor(QPalette::HighlightedText, colour);
        }
        if (option->state & QStyle::State_Selected) option->font.setBold(true);
    }
};

}  // namespace

TuTreeView::TuTreeView(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setRootIsDecorated(false);
    setFrameShape(QFrame::NoFrame);
    setItemDelegate(new ServerTreeDelegate(this));
}

void TuTreeView::SetServer(QTreeWidgetItem* node, catalogue::TServerItem* server) {
    node->setData(0, kServerRole, QVariant::fromValue(static_cast<void*>(server)));
}

catalogue::TServerItem* TuTreeView::ServerOf(const QTreeWidgetItem* node) {
    if (!node) return nullptr;
    return static_cast<catalogue::TServerItem*>(node->data(0, kServerRole).value<void*>());
}

catalogue::TServerItem* TuTreeView::SelectedServer() const { return ServerOf(currentItem()); }

void TuTreeView::mousePressEvent(QMouseEvent* event) {
    QTreeWidget::mousePressEvent(event);
    emit Pressed(event->position().toPoint());
}

QItemSelectionModel::SelectionFlags TuTreeView::selectionCommand(const QModelIndex& index,
                                                                 const QEvent* event) const {
    // Only the user's changes are refused; the controller still selects the default server.
    if (event && selection_allowed_ && !selection_allowed_()) return QItemSelectionModel::NoUpdate;
    return QTreeWidget::selectionCommand(index, event);
}

TuPWEdit::TuPWEdit(QWidget* parent) : QLineEdit(parent) {
    setEchoMode(QLineEdit::Password);
}

TuCommandButton::TuCommandButton(void (IuApplication::*command)(), bool guard, QWidget* parent)
    : QPushButton(parent), command_(command), guard_(guard) {
    connect(this, &QPushButton::clicked, this, &TuCommandButton::Run);
}

void TuCommandButton::Run() {
    IuApplication* application = Application();
    if (!application) return;
    if (guard_) setEnabled(false);
    try {
        (application->*command_)();
    } catch (const std::exception&) {
        // The controller reports its own failures; the button must come back regardless.
    }
    if (guard_) setEnabled(true);
}

TLoginExchange::TLoginExchange(QWidget* parent) : QPushButton(parent) {
    setCheckable(true);
    resize(150, 35);
    connect(this, &QPushButton::clicked, this, [] {
        if (IuApplication* application = Application()) application->SetLoginPasswd();
    });
}

TuCloseButton::TuCloseButton(QWidget* parent) : QPushButton(parent) {
    connect(this, &QPushButton::clicked, this, [this] {
        if (IuApplication* application = Application()) {
            application->CloseLauncher();
        } else {
            window()->close();
        }
    });
}

}  // namespace launcher::ui
