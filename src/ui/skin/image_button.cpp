/*
 * Implements the picture buttons: TuImageButton chooses among its normal, hot, down and disabled
 * skin pictures by state, and paints a plain gradient button when no picture is usable.
 * SetPublished forms a chain in which each subclass handles its own property names and passes the
 * rest down, ending in SetCommonProperty. Subclasses connect `clicked` to controller calls made
 * through Application(). Guarded calls go through RunGuarded, which keeps the button disabled for
 * the length of the call and re-enables it even when a std::exception is thrown.
 */
#include "ui/skin/image_button.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <exception>

#include "ui/skin/controls.hpp"

namespace launcher::ui {

namespace {

// Pictures may be stored as image file bytes or as picture data; "Picture.Data" and "Picture"
// name the same picture.
std::string_view PictureName(std::string_view name) {
    // For example, "PictureHot.Data" becomes "PictureHot"; names without the suffix pass through
    // unchanged.
    constexpr std::string_view kData = ".Data";
    if (name.ends_with(kData))
        name.remove_suffix(kData.size());
    return name;
}

// The target is replaced only after the bytes decode, so a bad value keeps the previous picture
// and returns false. Pictures visible from the start (normal and disabled) are asked to
// DecodeAhead; hot and down are not.
bool LoadPicture(SkinPicture& target, const skin::Value& value, bool shown_at_start) {
    const std::optional<QByteArray> bytes = SkinImageBytes(value);
    const SkinPicture picture = bytes ? SkinPicture::FromBytes(*bytes) : SkinPicture();
    if (picture.isNull())
        return false;
    target = picture;
    if (shown_at_start)
        target.DecodeAhead();
    return true;
}

// A missing or corrupt picture.
bool Lacks(const SkinPicture& picture) {
    return picture.isNull() || picture.Get().isNull();
}

// Runs a controller call from a click; a failure must not leave the button disabled.
void RunGuarded(QWidget& button, bool guard, const std::function<void(IuApplication&)>& call) {
    // If no controller exists yet, the call is skipped, but the button is still disabled and
    // re-enabled.
    IuApplication* application = Application();
    if (guard)
        button.setEnabled(false);
    try {
        if (application)
            call(*application);
    } catch (const std::exception&) {
        // The controller reports its own failures.
    }
    // While the call runs, including any event loop it spins, the button stays disabled, so
    // repeated clicks are ignored.
    if (guard)
        button.setEnabled(true);
}

}  // namespace

TuImageButton::TuImageButton(QWidget* parent) : QAbstractButton(parent) {
    resize(75, 25);
    // Hover events are needed so that entering and leaving the button repaint it for the hot
    // picture.
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);  // reached with Tab on every style
}

// Space presses a button on its own; Enter does what players expect of it too.
void TuImageButton::keyPressEvent(QKeyEvent* event) {
    // Return is the main keyboard key and Enter is the keypad key; both count.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter)
        return QAbstractButton::keyPressEvent(event);
    // Auto-repeat is ignored, so holding Enter clicks only once.
    if (!event->isAutoRepeat())
        click();
}

void TuImageButton::PaintFocus(QPainter& painter) const {
    if (!hasFocus())
        return;
    painter.setOpacity(1.0);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
    // Insetting by 1.5 centres the 1-px dotted pen on the pixels one step inside the edge.
    painter.drawRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
}

bool TuImageButton::SetPublished(std::string_view name, const skin::Value& value,
                                 const SkinContext& context) {
    // The ".Data" suffix is stripped only for the picture names; "Caption" is compared against the
    // raw name.
    const std::string_view picture = PictureName(name);
    if (picture == "Picture")
        return LoadPicture(normal_, value, true);
    if (picture == "PictureHot")
        return LoadPicture(hot_, value, false);
    if (picture == "PictureDown")
        return LoadPicture(down_, value, false);
    if (picture == "PictureDisabled")
        return LoadPicture(disabled_, value, true);
    if (name == "Caption") {
        const std::optional<QString> caption = SkinText(value, context);
        if (caption)
            setText(*caption);
        return caption.has_value();
    }
    return SetCommonProperty(*this, name, value, context);
}

// Each state falls back to a picture that exists. For example, a pressed button with only Picture
// and PictureHot loaded shows the hot picture; a disabled button without PictureDisabled shows the
// normal one.
const QPixmap& TuImageButton::CurrentPicture() const {
    if (!isEnabled())
        return (Lacks(disabled_) ? normal_ : disabled_).Get();
    if (isDown())
        return (!Lacks(down_) ? down_ : !Lacks(hot_) ? hot_ : normal_).Get();
    if (underMouse() && !Lacks(hot_))
        return hot_.Get();
    return normal_.Get();
}

void TuImageButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPixmap& picture = CurrentPicture();
    // This happens when even the normal picture is missing, so the gradient button is drawn
    // instead.
    if (picture.isNull()) {
        PaintPlain(painter);
        return PaintFocus(painter);
    }
    // A disabled button without a picture of its own is shown faded.
    if (!isEnabled() && Lacks(disabled_))
        painter.setOpacity(0.45);
    // The picture is stretched to fill the whole button, whatever its own size.
    painter.drawPixmap(rect(), picture);
    if (!text().isEmpty()) {
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
    PaintFocus(painter);
}

void TuImageButton::PaintPlain(QPainter& painter) const {
    painter.setRenderHint(QPainter::Antialiasing);
    // Disabled buttons get flat grey colours, pressed buttons swap the gradient ends, and hovered
    // buttons lighten both ends by 25%.
    QColor top(150, 96, 40), bottom(96, 56, 20), text_colour(255, 243, 214);
    if (!isEnabled()) {
        top = bottom = QColor(74, 58, 42);
        text_colour = QColor(154, 138, 112);
    } else if (isDown()) {
        std::swap(top, bottom);
    } else if (underMouse()) {
        top = top.lighter(125);
        bottom = bottom.lighter(125);
    }
    QLinearGradient fill(0, 0, 0, height());
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    painter.setBrush(fill);
    painter.setPen(QColor(192, 138, 62));
    // The half-pixel inset keeps the antialiased outline inside the widget bounds.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    painter.setPen(text_colour);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

// Both the picture choice and the plain painting depend on underMouse, so crossing the edge must
// trigger a repaint.
void TuImageButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    update();
}

void TuImageButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    update();
}

// `command` is a member-function pointer called on the controller at click time; `guard` decides
// whether the button is disabled while it runs.
TuCommandButton::TuCommandButton(void (IuApplication::*command)(), bool guard, QWidget* parent)
    : TuImageButton(parent), command_(command), guard_(guard) {
    connect(this, &QAbstractButton::clicked, this, &TuCommandButton::Run);
}

void TuCommandButton::Run() {
    RunGuarded(*this, guard_, [this](IuApplication& application) { (application.*command_)(); });
}

TuURLButton::TuURLButton(QWidget* parent) : TuImageButton(parent) {
    connect(this, &QAbstractButton::clicked, this, &TuURLButton::Run);
}

bool TuURLButton::SetPublished(std::string_view name, const skin::Value& value,
                               const SkinContext& context) {
    if (name == "URL") {
        const std::optional<QString> url = SkinText(value, context);
        if (url)
            url_ = *url;
        return url.has_value();
    }
    if (name == "URLKind") {
        const std::optional<QString> kind = SkinIdent(value);
        static const QStringList kinds = {"ukCustom", "ukHomePage", "ukPayPage", "ukContactPage"};
        // The position in the list becomes the kind, so "ukPayPage" maps to 2. An unknown or
        // missing identifier returns false and leaves the kind unchanged.
        const qsizetype index = kind ? kinds.indexOf(*kind) : -1;
        if (index < 0)
            return false;
        kind_ = static_cast<TuURLKind>(index);
        return true;
    }
    return TuImageButton::SetPublished(name, value, context);
}

void TuURLButton::Run() {
    // URL buttons are always guarded.
    RunGuarded(*this, true, [this](IuApplication& application) { application.OpenURL(url_); });
}

TuMinimizeButton::TuMinimizeButton(QWidget* parent) : TuImageButton(parent) {
    connect(this, &QAbstractButton::clicked, this, [] {
        // Every visible top-level widget is minimised, including dialogs, not only the window that
        // holds this button.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible())
                window->showMinimized();
        }
    });
}

TuCloseButton::TuCloseButton(QWidget* parent) : TuImageButton(parent) {
    connect(this, &QAbstractButton::clicked, this, [this] {
        // With a controller, closing is left to CloseLauncher; without one, only this button's own
        // window closes.
        if (IuApplication* application = Application()) {
            application->CloseLauncher();
        } else {
            window()->close();
        }
    });
}

TCheckImageButton::TCheckImageButton(QWidget* parent) : TuImageButton(parent) {
    setCheckable(true);
    resize(150, 35);
}

bool TCheckImageButton::SetPublished(std::string_view name, const skin::Value& value,
                                     const SkinContext& context) {
    if (name == "Check") {
        const std::optional<bool> check = SkinBool(value);
        if (check)
            setChecked(*check);
        return check.has_value();
    }
    const std::string_view picture = PictureName(name);
    // Hot and down pictures are refused, because the check button shows only its normal and
    // disabled pictures.
    if (picture == "PictureHot" || picture == "PictureDown")
        return false;
    return TuImageButton::SetPublished(name, value, context);
}

const QPixmap& TCheckImageButton::CurrentPicture() const {
    // A disabled picture also serves as the unchecked picture. Without one, the normal picture is
    // shown in every state.
    if ((!isEnabled() || !isChecked()) && !Lacks(disabled_))
        return disabled_.Get();
    return normal_.Get();
}

TLoginExchange::TLoginExchange(QWidget* parent) : TCheckImageButton(parent) {
    // Qt toggles the check state before emitting clicked, so SetLoginPasswd runs after the new
    // state is set.
    connect(this, &QAbstractButton::clicked, this, [] {
        if (IuApplication* application = Application())
            application->SetLoginPasswd();
    });
}

}  // namespace launcher::ui
