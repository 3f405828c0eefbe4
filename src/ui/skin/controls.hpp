#pragma once
// Skinned controls the controller works with. The skin reader creates them by class name and
// sets their published properties; the built-in layout of a launcher without a skin uses the
// same classes.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <functional>
#include <memory>

#include "core/catalogue/server_item.hpp"
#include "ui/app/application.hpp"
#include "ui/skin/image_button.hpp"
#include "ui/skin/skin_published.hpp"
#include "ui/skin/window_drag.hpp"

class QBuffer;

namespace launcher::ui {

// The process-wide controller reference the controls call; empty until the controller exists.
IuApplication* Application();
void SetApplication(IuApplication* application);

// A caption on the window: no automatic sizing, transparent; a press drags the window.
class TuLable : public DragsWindow<QLabel>, public SkinPublished {
    Q_OBJECT
  public:
    explicit TuLable(QWidget* parent = nullptr);
    bool SetPublished(std::string_view name, const skin::Value& value,
                      const SkinContext& context) override;
};

// Status label: opaque and black; every one in the launcher window shows the status lines.
class TuInfLable : public TuLable {
    Q_OBJECT
  public:
    explicit TuInfLable(QWidget* parent = nullptr);
};

// A picture on the window; an animated GIF animates from the moment it is loaded. A press
// drags the window. Images tagged for the backdrop are hidden and drawn by the backdrop.
class TuImage : public DragsWindow<QWidget>, public SkinPublished {
    Q_OBJECT
  public:
    explicit TuImage(QWidget* parent = nullptr);
    ~TuImage() override;
    bool SetPublished(std::string_view name, const skin::Value& value,
                      const SkinContext& context) override;

    // Loads image file bytes (BMP, PNG, JPEG, GIF); false when they are no picture.
    bool SetPicture(const QByteArray& bytes);
    // The picture as shown now (the current frame of an animation).
    QPixmap Picture() const;
    bool IsAnimated() const { return movie_ != nullptr; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QRect PictureRect(QSize picture) const;

    SkinPicture still_;
    std::unique_ptr<QBuffer> movie_data_;
    std::unique_ptr<QMovie> movie_;
    bool stretch_ = false;
    bool center_ = false;
    bool proportional_ = false;
    bool auto_size_ = false;
};

// The server tree: read-only, selection always visible, no root lines, no border. Groups are
// drawn yellow, servers lime while active and red otherwise, the selected node bold.
class TuTreeView : public QTreeWidget, public SkinPublished {
    Q_OBJECT
  public:
    explicit TuTreeView(QWidget* parent = nullptr);
    bool SetPublished(std::string_view name, const skin::Value& value,
                      const SkinContext& context) override;

    // Groups yellow, active servers lime, inactive red; invalid: keep the current colour.
    static QColor NodeColour(const QModelIndex& index);
    // The server a node shows; the controller clears the tree before the servers go.
    static void SetServer(QTreeWidgetItem* node, catalogue::TServerItem* server);
    static catalogue::TServerItem* ServerOf(const QTreeWidgetItem* node);
    catalogue::TServerItem* SelectedServer() const;
    // While `allowed` answers false, the user cannot change the selection.
    void SetSelectionGuard(std::function<bool()> allowed) {
        selection_allowed_ = std::move(allowed);
    }

  signals:
    // A mouse button went down at this point of the tree.
    void Pressed(const QPoint& position);
    // A key moved the current node to `node`.
    void KeySelected(QTreeWidgetItem* node);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;

  private:
    std::function<bool()> selection_allowed_;
};

// A combo box whose entries may carry a server; the launcher itself puts none in it.
class TuServerCombobox : public QComboBox, public SkinPublished {
    Q_OBJECT
  public:
    explicit TuServerCombobox(QWidget* parent = nullptr);
    bool SetPublished(std::string_view name, const skin::Value& value,
                      const SkinContext& context) override;
    catalogue::TServerItem* ServerAt(int index) const;
};

// The resolution list. With `Ctl3D` off it draws a thin blue-grey outline and its
// `ButtonPicture` in the drop-down strip. Its open list wears the skin's colours too.
class TuResolutionCombobox : public QComboBox, public SkinPublished {
    Q_OBJECT
  public:
    explicit TuResolutionCombobox(QWidget* parent = nullptr);
    bool SetPublished(std::string_view name, const skin::Value& value,
                      const SkinContext& context) override;
    void SetButtonPicture(const QPixmap& picture);
    bool Ctl3D() const { return ctl3d_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    bool ctl3d_ = true;
    QPixmap button_picture_;
};

class TuEdit : public QLineEdit, public SkinPublished {
    Q_OBJECT
  public:
    explicit TuEdit(QWidget* parent = nullptr);
    bool SetPublished(std::string_view name, const skin::Value& value,
                      const SkinContext& context) override;
};

class TuIDEdit : public TuEdit {
    Q_OBJECT
  public:
    using TuEdit::TuEdit;
};

// Shows "*" for every character.
class TuPWEdit : public TuEdit {
    Q_OBJECT
  public:
    explicit TuPWEdit(QWidget* parent = nullptr);
};

// Progress drawn flat: `BackgroundColor` behind, `Color` for the done part, a `BorderColor`
// frame; `Transparent` leaves the background unpainted.
class TuProgressBar : public QProgressBar, public SkinPublished {
    Q_OBJECT
  public:
    explicit TuProgressBar(QWidget* parent = nullptr);
    bool SetPublished(std::string_view name, const skin::Value& value,
                      const SkinContext& context) override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor background_{32, 26, 20};
    QColor bar_{214, 160, 56};
    QColor border_{120, 90, 50};
    bool transparent_ = false;
};

// Progress of the current file and of the whole run (package pipeline, update items).
class TuCurProgressBar : public TuProgressBar {
    Q_OBJECT
  public:
    using TuProgressBar::TuProgressBar;
};

class TuAllProgressBar : public TuProgressBar {
    Q_OBJECT
  public:
    using TuProgressBar::TuProgressBar;
};

// The phone-code button of the account dialogs; its countdown is the controller's.
class TuPhoneBtn : public QPushButton, public SkinPublished {
    Q_OBJECT
  public:
    using QPushButton::QPushButton;
    bool SetPublished(std::string_view name, const skin::Value& value,
                      const SkinContext& context) override;
};

// A form object inside the skin: a plain panel that drags the window like the window's own
// surface does.
class TuPanelForm : public DragsWindow<QWidget>, public SkinPublished {
    Q_OBJECT
  public:
    explicit TuPanelForm(QWidget* parent = nullptr);
    bool SetPublished(std::string_view name, const skin::Value& value,
                      const SkinContext& context) override;
};

}  // namespace launcher::ui
