#pragma once
// Skinned controls the controller works with. The skin reader creates them by class name; the
// built-in layout of a launcher without a skin uses the same classes.

#include <QComboBox>
#include <functional>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

#include "core/catalogue/server_item.hpp"
#include "ui/app/application.hpp"

namespace launcher::ui {

// The process-wide controller reference the controls call; empty until the controller exists.
IuApplication* Application();
void SetApplication(IuApplication* application);

// Status label: every one in the launcher window shows the controller's status lines.
class TuInfLable : public QLabel {
    Q_OBJECT
public:
    explicit TuInfLable(QWidget* parent = nullptr);
};

// The server tree: read-only, selection always visible, no root lines, no border. Groups are
// drawn yellow, servers lime while active and red otherwise, the selected node bold.
class TuTreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TuTreeView(QWidget* parent = nullptr);

    // The server a node shows; the controller clears the tree before the servers go.
    void SetServer(QTreeWidgetItem* node, catalogue::TServerItem* server);
    static catalogue::TServerItem* ServerOf(const QTreeWidgetItem* node);
    catalogue::TServerItem* SelectedServer() const;
    // While `allowed` answers false, the user cannot change the selection.
    void SetSelectionGuard(std::function<bool()> allowed) { selection_allowed_ = std::move(allowed); }

signals:
    // A mouse button went down at this point of the tree.
    void Pressed(const QPoint& position);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;

private:
    std::function<bool()> selection_allowed_;
};

class TuResolutionCombobox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
};

// Progress of the current file and of the whole run (package pipeline, update items).
class TuCurProgressBar : public QProgressBar {
    Q_OBJECT
public:
    using QProgressBar::QProgressBar;
};

class TuAllProgressBar : public QProgressBar {
    Q_OBJECT
public:
    using QProgressBar::QProgressBar;
};

class TuIDEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
};

class TuPWEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TuPWEdit(QWidget* parent = nullptr);
};

// A button whose click makes one controller call. With `guard`, the button is disabled while
// the call runs, so a second click cannot start it twice.
class TuCommandButton : public QPushButton {
    Q_OBJECT
public:
    TuCommandButton(void (IuApplication::*command)(), bool guard, QWidget* parent = nullptr);

private:
    void Run();
    void (IuApplication::*command_)();
    bool guard_;
};

class TuStartBtton : public TuCommandButton {
    Q_OBJECT
public:
    explicit TuStartBtton(QWidget* parent = nullptr)
        : TuCommandButton(&IuApplication::StartGame, true, parent) {}
};

class TuRegisterButton : public TuCommandButton {
    Q_OBJECT
public:
    explicit TuRegisterButton(QWidget* parent = nullptr)
        : TuCommandButton(&IuApplication::ShowNewAccount, false, parent) {}
};

class TuConfigButton : public TuCommandButton {
    Q_OBJECT
public:
    explicit TuConfigButton(QWidget* parent = nullptr)
        : TuCommandButton(&IuApplication::ShowGameSetting, false, parent) {}
};

// The phone-code button of the account dialogs; its countdown is the controller's.
class TuPhoneBtn : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;
};

// The login-mode switch: a click toggles its check state, then tells the controller.
class TLoginExchange : public QPushButton {
    Q_OBJECT
public:
    explicit TLoginExchange(QWidget* parent = nullptr);
};

// Without a controller it closes the window that holds it.
class TuCloseButton : public QPushButton {
    Q_OBJECT
public:
    explicit TuCloseButton(QWidget* parent = nullptr);
};

}  // namespace launcher::ui
