#include "ui/skin/main_form.hpp"

#include <QCloseEvent>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <exception>

#include "core/config/file_bytes.hpp"
#include "core/skin/skin_block.hpp"
#include "ui/app/backdrop_window.hpp"
#include "ui/skin/controls.hpp"
#include "ui/skin/default_layout.hpp"

namespace launcher::ui {

namespace {

constexpr int kWidth = 867;
constexpr int kHeight = 461;

const QColor& ButtonFace() {
    static const QColor colour = ColourFromNumber(0xFF00000F);  // clBtnFace
    return colour;
}

template <class Control>
bool IsExactly(const QWidget* widget) {
    return widget && widget->metaObject() == &Control::staticMetaObject;
}

Bytes ReadSkinBytes(const SkinSource& source) {
    if (source.offset < 0 || source.size < 0)
        throw FormatError("skin position is negative");
    const config::DiskFileBytes file(source.file.string());
    return file.ReadAt(source.offset, static_cast<std::size_t>(source.size));
}

}  // namespace

// Owned by the backdrop window, it is that window's tool window: the backdrop alone has a
// taskbar entry, and the window manager keeps this window above it.
TMainForm::TMainForm(QWidget* parent)
    : QWidget(parent, (parent ? Qt::Tool : Qt::Window) | Qt::FramelessWindowHint),
      colour_(ButtonFace()),
      transparent_colour_value_(ButtonFace()) {
    setObjectName("MainForm");
    setWindowTitle("MainForm");
    setAttribute(Qt::WA_TranslucentBackground);
    resize(kWidth, kHeight);
    QFont font("Tahoma");
    font.setPixelSize(11);
    setFont(font);
    CentreOnScreen();
}

SkinOutcome TMainForm::LoadFromSkinData(const SkinSource& source, bool true_color,
                                        const QString& title) {
    setUpdatesEnabled(false);
    SkinOutcome outcome = source.size > 0 ? BuildFromSkin(source) : SkinOutcome::kNoSkin;
    if (outcome != SkinOutcome::kLoaded) {
        ResetToBuiltIn();
        BuildDefaultLayout(title);
    }
    CentreOnScreen();
    BindControls(true_color);
    UpdateInputMask();
    setUpdatesEnabled(true);
    skin_loaded_ = true;
    return outcome;
}

SkinOutcome TMainForm::BuildFromSkin(const SkinSource& source) {
    try {
        const skin::ReadResult read = skin::ReadSkinBlock(ReadSkinBytes(source), source.password);
        if (!read.root.name.empty())
            setObjectName(QString::fromStdString(read.root.name));
        created_ = BuildSkinControls(read.root, *this, *this, source.context);
    } catch (const std::exception&) {
        return SkinOutcome::kUnreadable;
    }
    // A stream that ended before any control leaves nothing a player could use.
    return created_.empty() ? SkinOutcome::kUnreadable : SkinOutcome::kLoaded;
}

void TMainForm::ResetToBuiltIn() {
    for (const CreatedControl& control : created_)
        delete control.widget;
    created_.clear();
    colour_ = transparent_colour_value_ = ButtonFace();
    transparent_colour_ = true;
    alpha_blend_ = false;
    alpha_blend_value_ = 255;
    ApplyOpacity();
    resize(kWidth, kHeight);
}

void TMainForm::BuildDefaultLayout(const QString& title) {
    BuildBuiltInLayout(*this, title);
}

bool TMainForm::BareIsTransparent() const {
    return transparent_colour_ && colour_ == transparent_colour_value_;
}

void TMainForm::BindControls(bool true_color) {
    for (const CreatedControl& control : created_) {
        QWidget* widget = control.widget;
        if (IsExactly<TuStartBtton>(widget) || IsExactly<TuRegisterButton>(widget) ||
            IsExactly<TuGetBackPassButton>(widget) || IsExactly<TuChangePassButton>(widget)) {
            widget->setEnabled(false);
        } else if (IsExactly<TuCurProgressBar>(widget) || IsExactly<TuAllProgressBar>(widget)) {
            auto* bar = static_cast<QProgressBar*>(widget);
            bar->setRange(0, 0);
            bar->setValue(0);
        } else if (IsExactly<TuInfLable>(widget)) {
            static_cast<QLabel*>(widget)->clear();
        } else if (IsExactly<TuTreeView>(widget)) {
            static_cast<QTreeWidget*>(widget)->clear();
        } else if (IsExactly<TuServerCombobox>(widget) || IsExactly<TuResolutionCombobox>(widget)) {
            static_cast<QComboBox*>(widget)->clear();
        } else if (IsExactly<TuPhoneBtn>(widget)) {
            SetSkinHint(*widget, static_cast<QPushButton*>(widget)->text());
        } else if (IsExactly<TuImage>(widget)) {
            // Soft-edged images are drawn by the per-pixel-alpha backdrop under the window.
            if (true_color && transparent_colour_ && widget->isVisibleTo(this)) {
                widget->hide();
                SetSkinTag(*widget, kBackdropImageTag);
            }
        }
    }
}

void TMainForm::CentreOnScreen() {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// Bare see-through parts pass the mouse to the backdrop beneath, as a colour key does, and
// show nothing even where the window system cannot blend. The controls' area is taken again
// whenever one of them is shown, hidden, moved or resized.
QRegion TMainForm::ShownRegion() const {
    if (!BareIsTransparent())
        return QRegion(rect());
    QRegion region;
    for (QObject* child : children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && widget->isVisibleTo(this))
            region += widget->geometry();
    }
    return region;
}

void TMainForm::UpdateInputMask() {
    mask_pending_ = false;
    shown_region_ = ShownRegion();
    if (QGuiApplication::platformName() == "offscreen")
        return;  // it has no window shapes
    if (!BareIsTransparent() || shown_region_.isEmpty())
        return clearMask();
    setMask(shown_region_);
}

void TMainForm::childEvent(QChildEvent* event) {
    QWidget::childEvent(event);
    if (event->added() && event->child()->isWidgetType())
        event->child()->installEventFilter(this);
    if (event->removed())
        ScheduleMaskUpdate();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
            if (watched->parent() == this)
                ScheduleMaskUpdate();
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

// Changes come in bursts (a skin places dozens of controls): the shape is cut once after them.
void TMainForm::ScheduleMaskUpdate() {
    if (mask_pending_ || !skin_loaded_)
        return;
    mask_pending_ = true;
    QTimer::singleShot(0, this, &TMainForm::UpdateInputMask);
}

bool TMainForm::SetPublished(std::string_view name, const skin::Value& value,
                             const SkinContext& context) {
    if (name == "Left" || name == "Top" || name == "Position")
        return true;  // always centred
    if (name == "Caption") {
        const std::optional<QString> caption = SkinText(value, context);
        if (caption)
            setWindowTitle(*caption);
        return caption.has_value();
    }
    if (name == "Color" || name == "TransparentColorValue") {
        const std::optional<QColor> colour = SkinColour(value);
        if (!colour)
            return false;
        (name == "Color" ? colour_ : transparent_colour_value_) = *colour;
        return true;
    }
    if (name == "TransparentColor") {
        const std::optional<bool> on = SkinBool(value);
        if (on)
            transparent_colour_ = *on;
        return on.has_value();
    }
    if (name == "AlphaBlend") {
        const std::optional<bool> on = SkinBool(value);
        if (on)
            alpha_blend_ = *on;
        ApplyOpacity();
        return on.has_value();
    }
    if (name == "AlphaBlendValue") {
        const std::optional<int> alpha = SkinInt(value);
        if (alpha)
            alpha_blend_value_ = std::clamp(*alpha, 0, 255);
        ApplyOpacity();
        return alpha.has_value();
    }
    if (name == "BorderStyle") {
        const std::optional<QString> style = SkinIdent(value);
        if (!style || !style->startsWith("bs"))
            return false;
        setWindowFlag(Qt::FramelessWindowHint, *style == "bsNone");
        return true;
    }
    if (name == "EmbeddedFiles")
        return value.kind == skin::ValueKind::vaCollection;
    if (name == "Visible" || name == "Enabled")
        return SkinBool(value).has_value();
    return SetCommonProperty(*this, name, value, context);
}

void TMainForm::SetBackdrop(TSplashForm_Login_VeskM2* backdrop) {
    backdrop_ = backdrop;
}

// The value is kept even while blending is off: the skin may switch it on after setting it.
void TMainForm::ApplyOpacity() {
    setWindowOpacity(alpha_blend_ ? alpha_blend_value_ / 255.0 : 1.0);
}

// The window's pixels over the backdrop's, cut to what the window shows, as a compositor puts
// them together; the window paints the backdrop's pixels itself where its controls are clear.
QImage TMainForm::ComposedPicture() const {
    QImage picture(size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(43, 58, 74));  // a plain desktop behind the launcher
    QPainter painter(&picture);
    if (backdrop_)
        backdrop_->PaintImages(painter);
    QImage window(size(), QImage::Format_ARGB32_Premultiplied);
    window.fill(Qt::transparent);
    // The window's shape clips below; rendering by it would shift the picture by its corner.
    // Rendering paints, it changes nothing of the window.
    const_cast<TMainForm*>(this)->render(&window, QPoint(), QRegion(),
                                         DrawWindowBackground | DrawChildren | IgnoreMask);
    painter.setClipRegion(ShownRegion());
    painter.drawImage(0, 0, window);
    return picture;
}

// Without a compositor the window system shows see-through pixels as black. Where the window
// is see-through, clear labels and panels would show those: the window paints the backdrop's
// pixels beneath them instead, which it knows, lying exactly over the backdrop.
void TMainForm::paintEvent(QPaintEvent*) {
    if (!painted_) {
        painted_ = true;
        emit FirstPainted();
    }
    QPainter painter(this);
    if (!BareIsTransparent())
        return painter.fillRect(rect(), colour_);
    if (backdrop_)
        backdrop_->PaintImages(painter);
}

void TMainForm::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    emit DragMoved();
}

// The window manager's close (Alt+F4, a taskbar menu) asks the player like the close button; the
// launcher ends only through that question, never by hiding its window. The closes of an ending
// event loop are not spontaneous and go through.
void TMainForm::closeEvent(QCloseEvent* event) {
    IuApplication* application = Application();
    if (application && event->spontaneous()) {
        event->ignore();
        application->CloseLauncher();
        return;
    }
    QWidget::closeEvent(event);
}

void TMainForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    UpdateInputMask();
}

}  // namespace launcher::ui
