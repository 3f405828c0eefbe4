#pragma once
// The skin's image buttons: a picture per state (normal, hot while the mouse is over it, down
// while pressed, disabled), drawn with per-pixel alpha. Without pictures (the built-in layout)
// they paint a plain bronze button with their caption.

#include <QAbstractButton>
#include <QPixmap>

#include "ui/app/application.hpp"
#include "ui/skin/skin_published.hpp"

namespace launcher::ui {

class TuImageButton : public QAbstractButton, public SkinPublished {
    Q_OBJECT
  public:
    explicit TuImageButton(QWidget* parent = nullptr);

    bool SetPublished(std::string_view name, const skin::Value& value,
                      const SkinContext& context) override;
    bool HasPictures() const { return !normal_.isNull() && !normal_.Get().isNull(); }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The picture for the current state, falling back to the normal one.
    virtual const QPixmap& CurrentPicture() const;
    void PaintPlain(QPainter& painter) const;
    // A dotted frame while the button has the keyboard focus.
    void PaintFocus(QPainter& painter) const;

    // The normal and disabled pictures show from the start; the others once the mouse comes.
    SkinPicture normal_;
    SkinPicture hot_;
    SkinPicture down_;
    SkinPicture disabled_;
};

// A button whose click makes one controller call. A guarded button is disabled while the call
// runs, so a second click cannot start it twice, and enabled again even when the call fails.
class TuCommandButton : public TuImageButton {
    Q_OBJECT
  public:
    TuCommandButton(void (IuApplication::*command)(), bool guard, QWidget* parent);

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

class TuConfigButton : public TuCommandButton {
    Q_OBJECT
  public:
    explicit TuConfigButton(QWidget* parent = nullptr)
        : TuCommandButton(&IuApplication::ShowGameSetting, false, parent) {}
};

class TuRegisterButton : public TuCommandButton {
    Q_OBJECT
  public:
    explicit TuRegisterButton(QWidget* parent = nullptr)
        : TuCommandButton(&IuApplication::ShowNewAccount, false, parent) {}
};

class TuChangePassButton : public TuCommandButton {
    Q_OBJECT
  public:
    explicit TuChangePassButton(QWidget* parent = nullptr)
        : TuCommandButton(&IuApplication::ShowChangePassword, false, parent) {}
};

class TuGetBackPassButton : public TuCommandButton {
    Q_OBJECT
  public:
    explicit TuGetBackPassButton(QWidget* parent = nullptr)
        : TuCommandButton(&IuApplication::ShowGetBackPassword, false, parent) {}
};

class TuRepairButton : public TuCommandButton {
    Q_OBJECT
  public:
    explicit TuRepairButton(QWidget* parent = nullptr)
        : TuCommandButton(&IuApplication::Repair, false, parent) {}
};

class TuResolutionButton : public TuCommandButton {
    Q_OBJECT
  public:
    explicit TuResolutionButton(QWidget* parent = nullptr)
        : TuCommandButton(&IuApplication::DropDownResolution, false, parent) {}
};

enum class TuURLKind { ukCustom = 0, ukHomePage = 1, ukPayPage = 2, ukContactPage = 3 };

// Opens its own address; disabled while the call runs.
class TuURLButton : public TuImageButton {
    Q_OBJECT
  public:
    explicit TuURLButton(QWidget* parent = nullptr);
    bool SetPublished(std::string_view name, const skin::Value& value,
                      const SkinContext& context) override;
    const QString& URL() const { return url_; }
    TuURLKind URLKind() const { return kind_; }

  private:
    void Run();
    QString url_;
    TuURLKind kind_ = TuURLKind::ukCustom;
};

// Minimises every window of the launcher; needs no controller.
class TuMinimizeButton : public TuImageButton {
    Q_OBJECT
  public:
    explicit TuMinimizeButton(QWidget* parent = nullptr);
};

// Asks the controller to close; without one it closes the window that holds it.
class TuCloseButton : public TuImageButton {
    Q_OBJECT
  public:
    explicit TuCloseButton(QWidget* parent = nullptr);
};

// A two-state image button: `Picture` while checked, `PictureDisabled` while not (or disabled).
class TCheckImageButton : public TuImageButton {
    Q_OBJECT
  public:
    explicit TCheckImageButton(QWidget* parent = nullptr);
    bool SetPublished(std::string_view name, const skin::Value& value,
                      const SkinContext& context) override;

  protected:
    const QPixmap& CurrentPicture() const override;
    // A click leaves `Check` as it is; only the login switch toggles it.
    void nextCheckState() override {}
};

// The login-mode switch: a click toggles `Check`, then tells the controller.
class TLoginExchange : public TCheckImageButton {
    Q_OBJECT
  public:
    explicit TLoginExchange(QWidget* parent = nullptr);

  protected:
    void nextCheckState() override { setChecked(!isChecked()); }
};

}  // namespace launcher::ui
