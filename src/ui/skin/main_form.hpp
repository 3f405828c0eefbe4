#pragma once
// The launcher window: borderless, 867 x 461 and colour-keyed until the skin sizes it, always
// centred. The skin carried in the launcher file builds its controls; a launcher without a
// readable skin gets the built-in layout. Bare parts of the window take no mouse input: the
// window is dragged by its labels, images and inner forms.

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "ui/skin/skin_loader.hpp"
#include "ui/skin/skin_published.hpp"

namespace launcher::ui {

class TSplashForm_Login_VeskM2;

// Where the skin block lies in the launcher file and how it is read.
struct SkinSource {
    std::filesystem::path file;
    std::int64_t offset = 0;
    std::int64_t size = 0;
    std::string password;
    SkinContext context;
};

enum class SkinOutcome {
    kLoaded,      // the skin built the window
    kNoSkin,      // the launcher carries none: built-in layout
    kUnreadable,  // it could not be read, deciphered, inflated or gave no control: built-in
};

class TMainForm : public QWidget, public SkinPublished {
    Q_OBJECT
  public:
    explicit TMainForm(QWidget* parent = nullptr);

    // Reads the skin and builds the window (built-in layout when there is no usable skin),
    // binds the controls, centres the window and sets SkinLoaded.
    SkinOutcome LoadFromSkinData(const SkinSource& source, bool true_color, const QString& title);
    // Controls for a launcher that carries no skin: title, server tree, status line, buttons.
    void BuildDefaultLayout(const QString& title);

    bool SetPublished(std::string_view name, const skin::Value& value,
                      const SkinContext& context) override;

    // True once the skin (or the built-in layout) has been read.
    bool SkinLoaded() const { return skin_loaded_; }
    bool Painted() const { return painted_; }
    void SetSkinLoaded(bool loaded) { skin_loaded_ = loaded; }
    // Whether bare parts of the window are see-through (colour key on the window colour).
    bool BareIsTransparent() const;
    const std::vector<CreatedControl>& SkinControls() const { return created_; }

    void SetBackdrop(TSplashForm_Login_VeskM2* backdrop);
    // What the player sees: the backdrop's images with the window over them.
    QImage ComposedPicture() const;
    // The part of the window that shows and takes input: all of it, or with see-through bare
    // parts the area of its visible controls.
    QRegion ShownRegion() const;
    // The region last given to the window system as the window's shape.
    const QRegion& AppliedShape() const { return shown_region_; }

  signals:
    // The window moved (dragged or placed); the backdrop window follows.
    void DragMoved();
    // The first time the window was painted.
    void FirstPainted();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void childEvent(QChildEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    SkinOutcome BuildFromSkin(const SkinSource& source);
    void ResetToBuiltIn();
    void BindControls(bool true_color);
    void CentreOnScreen();
    void UpdateInputMask();
    void ScheduleMaskUpdate();
    void ApplyOpacity();

    bool skin_loaded_ = false;
    bool painted_ = false;
    QColor colour_;
    bool transparent_colour_ = true;
    QColor transparent_colour_value_;
    bool alpha_blend_ = false;
    int alpha_blend_value_ = 255;
    bool mask_pending_ = false;
    QRegion shown_region_;
    std::vector<CreatedControl> created_;
    QPointer<TSplashForm_Login_VeskM2> backdrop_;
};

}  // namespace launcher::ui
