/*
 * Skinnable widgets. Each SetPublished takes one skin property name and value, applies the names
 * it knows, and returns whether the value was understood; any other name goes to
 * SetCommonProperty. Servers are attached to tree nodes and combo items as untyped pointers under
 * kServerRole. ServerOf, ServerAt and NodeColour read them back, and the tree's delegate colours
 * each node with NodeColour. The process-wide application pointer behind Application and
 * SetApplication also lives here.
 */
#include "ui/skin/controls.hpp"

#include <QBuffer>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "ui/skin/own_colours.hpp"

namespace launcher::ui {

namespace {

// Null until SetApplication is called; held without ownership.
IuApplication* g_application = nullptr;

// The data role under which tree nodes (column 0) and combo items keep a void pointer to their
// TServerItem.
constexpr int kServerRole = Qt::UserRole + 1;

std::optional<Qt::Alignment> HorizontalAlignment(const skin::Value& value) {
    const std::optional<QString> name = SkinIdent(value);
    // A nullopt name matches no literal, so a value that is not an identifier gives nullopt.
    if (name == "taLeftJustify")
        return Qt::AlignLeft;
    if (name == "taCenter")
        return Qt::AlignHCenter;
    if (name == "taRightJustify")
        return Qt::AlignRight;
    return std::nullopt;
}

std::optional<Qt::Alignment> VerticalAlignment(const skin::Value& value) {
    const std::optional<QString> name = SkinIdent(value);
    if (name == "tlTop")
        return Qt::AlignTop;
    if (name == "tlCenter")
        return Qt::AlignVCenter;
    if (name == "tlBottom")
        return Qt::AlignBottom;
    return std::nullopt;
}

bool SetFlag(bool& flag, const skin::Value& value) {
    const std::optional<bool> on = SkinBool(value);
    // On a value that is not a boolean, the flag is left unchanged and false is returned.
    if (on)
        flag = *on;
    return on.has_value();
}

// Texts that a control shows as its caption.
bool SetCaption(const std::function<void(const QString&)>& set, const skin::Value& value,
                const SkinContext& context) {
    const std::optional<QString> text = SkinText(value, context);
    // The setter runs only when the value gives a text.
    if (text)
        set(*text);
    return text.has_value();
}

class ServerTreeDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // Setting both Text and HighlightedText keeps a selected node in its state colour; bold
        // marks the selection instead.
        const QColor colour = TuTreeView::NodeColour(index);
        if (colour.isValid()) {
            option->palette.setColor(QPalette::Text, colour);
            option->palette.setColor(QPalette::HighlightedText, colour);
        }
        // Applies to every node the delegate paints, including group headings.
        if (option->state & QStyle::State_Selected)
            option->font.setBold(true);
    }
};

}  // namespace

IuApplication* Application() {
    return g_application;
}
void SetApplication(IuApplication* application) {
    g_application = application;
}

TuLable::TuLable(QWidget* parent) : DragsWindow<QLabel>(parent) {
    // The default alignment is top-left, with a translucent background.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAttribute(Qt::WA_TranslucentBackground);
}

bool TuLable::SetPublished(std::string_view name, const skin::Value& value,
                           const SkinContext& context) {
    if (name == "Caption") {
        return SetCaption([this](const QString& text) { setText(text); }, value, context);
    }
    if (name == "Transparent") {
        const std::optional<bool> on = SkinBool(value);
        // Transparent false makes the label fill its background.
        if (on)
            setAutoFillBackground(!*on);
        return on.has_value();
    }
    if (name == "Alignment" || name == "Layout") {
        // Alignment sets the horizontal part and Layout the vertical part; the other part is kept,
        // so AlignLeft|AlignTop given tlCenter becomes AlignLeft|AlignVCenter.
        const bool horizontal = name == "Alignment";
        const std::optional<Qt::Alignment> part =
            horizontal ? HorizontalAlignment(value) : VerticalAlignment(value);
        if (!part)
            return false;
        const Qt::Alignment keep =
            alignment() & (horizontal ? Qt::AlignVertical_Mask : Qt::AlignHorizontal_Mask);
        setAlignment(keep | *part);
        return true;
    }
    if (name == "WordWrap") {
        const std::optional<bool> on = SkinBool(value);
        if (on)
            setWordWrap(*on);
        return on.has_value();
    }
    return SetCommonProperty(*this, name, value, context);
}

TuInfLable::TuInfLable(QWidget* parent) : TuLable(parent) {
    // Unlike TuLable, this one paints an opaque black Window background, with text centred
    // vertically.
    setAttribute(Qt::WA_TranslucentBackground, false);
    setAutoFillBackground(true);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
}

TuImage::TuImage(QWidget* parent) : DragsWindow<QWidget>(parent) {
    // The default size, used until AutoSize or the skin sets another.
    resize(105, 105);
}

TuImage::~TuImage() = default;

bool TuImage::SetPublished(std::string_view name, const skin::Value& value,
                           const SkinContext& context) {
    if (name == "Picture.Data" || name == "Picture") {
        const std::optional<QByteArray> bytes = SkinImageBytes(value);
        return bytes && SetPicture(*bytes);
    }
    if (name == "Stretch")
        return SetFlag(stretch_, value);
    if (name == "Center")
        return SetFlag(center_, value);
    if (name == "Proportional")
        return SetFlag(proportional_, value);
    // Accepted only when boolean, and otherwise ignored.
    if (name == "Transparent")
        return SkinBool(value).has_value();
    if (name == "AutoSize") {
        if (!SetFlag(auto_size_, value))
            return false;
        // Resizes now if a picture is already loaded; SetPicture resizes for pictures loaded
        // later.
        if (auto_size_ && !Picture().isNull())
            resize(Picture().size());
        return true;
    }
    return SetCommonProperty(*this, name, value, context);
}

bool TuImage::SetPicture(const QByteArray& bytes) {
    // The movie is reset before its buffer, because the QMovie reads from that buffer.
    movie_.reset();
    movie_data_.reset();
    // The previous picture is cleared first, so a failed load leaves the image empty.
    still_ = SkinPicture();
    // Only a valid GIF with more than one frame animates; any other GIF falls through to the still
    // path, and its buffer is freed when `data` goes out of scope.
    if (IsGif(bytes)) {
        auto data = std::make_unique<QBuffer>();
        data->setData(bytes);
        auto movie = std::make_unique<QMovie>(data.get(), "GIF");
        if (movie->isValid() && movie->frameCount() > 1) {
            // The buffer is kept alongside the movie for as long as the movie reads from it.
            movie_data_ = std::move(data);
            movie_ = std::move(movie);
            connect(movie_.get(), &QMovie::frameChanged, this, [this] { update(); });
            movie_->start();
        }
    }
    if (!movie_) {
        // Null means the bytes did not decode.
        still_ = SkinPicture::FromBytes(bytes);
        if (still_.isNull())
            return false;
        still_.DecodeAhead();
    }
    if (auto_size_)
        resize(Picture().size());
    update();
    return true;
}

QPixmap TuImage::Picture() const {
    // An animation's picture is its current frame, so the paint routine and AutoSize follow the
    // frame.
    return movie_ ? movie_->currentPixmap() : still_.Get();
}

QRect TuImage::PictureRect(QSize picture) const {
    // Stretch without Proportional fills the widget; Stretch with Proportional scales up or down
    // keeping the ratio; Proportional alone only shrinks an oversized picture. For example, a
    // 200x100 picture in 105x105 with Proportional becomes 105x52.
    if (stretch_) {
        if (!proportional_)
            return rect();
        picture.scale(size(), Qt::KeepAspectRatio);
    } else if (proportional_ && (picture.width() > width() || picture.height() > height())) {
        picture.scale(size(), Qt::KeepAspectRatio);
    }
    QRect target(QPoint(0, 0), picture);
    // The picture is centred when Center is set, and otherwise placed at the top left.
    if (center_)
        target.moveCenter(rect().center());
    return target;
}

void TuImage::paintEvent(QPaintEvent*) {
    const QPixmap picture = Picture();
    if (picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(PictureRect(picture.size()), picture);
}

TuTreeView::TuTreeView(QWidget* parent) : QTreeWidget(parent) {
    FollowOwnColours(*this);
    setHeaderHidden(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setRootIsDecorated(false);
    setFrameShape(QFrame::NoFrame);
    // The delegate has the tree as its parent, which owns it.
    setItemDelegate(new ServerTreeDelegate(this));
}

bool TuTreeView::SetPublished(std::string_view name, const skin::Value& value,
                              const SkinContext& context) {
    return SetCommonProperty(*this, name, value, context);
}

QColor TuTreeView::NodeColour(const QModelIndex& index) {
    // Top-level nodes, the group headings, are yellow; a child without a server keeps the default
    // colour; a server is green when Active and red otherwise.
    if (!index.parent().isValid())
        return QColor(255, 255, 0);
    const auto* server =
        static_cast<const catalogue::TServerItem*>(index.data(kServerRole).value<void*>());
    if (!server)
        return QColor();
    return server->Active ? QColor(0, 255, 0) : QColor(255, 0, 0);
}

void TuTreeView::SetServer(QTreeWidgetItem* node, catalogue::TServerItem* server) {
    // Only the pointer is stored; the node neither copies nor owns the server.
    node->setData(0, kServerRole, QVariant::fromValue(static_cast<void*>(server)));
}

catalogue::TServerItem* TuTreeView::ServerOf(const QTreeWidgetItem* node) {
    // A null node gives null, as does a node that has no server data.
    if (!node)
        return nullptr;
    return static_cast<catalogue::TServerItem*>(node->data(0, kServerRole).value<void*>());
}

catalogue::TServerItem* TuTreeView::SelectedServer() const {
    return ServerOf(currentItem());
}

void TuTreeView::mousePressEvent(QMouseEvent* event) {
    QTreeWidget::mousePressEvent(event);
    // Emitted after the base class has handled the press, so the current item is already updated.
    emit Pressed(event->position().toPoint());
}

void TuTreeView::keyPressEvent(QKeyEvent* event) {
    QTreeWidgetItem* before = currentItem();
    QTreeWidget::keyPressEvent(event);
    // Emitted only when the keyboard moved the current item to a different node.
    if (currentItem() && currentItem() != before)
        emit KeySelected(currentItem());
}

QItemSelectionModel::SelectionFlags TuTreeView::selectionCommand(const QModelIndex& index,
                                                                 const QEvent* event) const {
    // Only the user's changes are refused; the controller still selects the default server.
    if (event && selection_allowed_ && !selection_allowed_())
        return QItemSelectionModel::NoUpdate;
    return QTreeWidget::selectionCommand(index, event);
}

TuServerCombobox::TuServerCombobox(QWidget* parent) : QComboBox(parent) {}

bool TuServerCombobox::SetPublished(std::string_view name, const skin::Value& value,
                                    const SkinContext& context) {
    return SetCommonProperty(*this, name, value, context);
}

catalogue::TServerItem* TuServerCombobox::ServerAt(int index) const {
    // Gives null for an item that has no server data.
    return static_cast<catalogue::TServerItem*>(itemData(index, kServerRole).value<void*>());
}

TuResolutionCombobox::TuResolutionCombobox(QWidget* parent) : QComboBox(parent) {
    FollowOwnColours(*view());
}

// The open list is a window of its own and would take the desktop's colours: it takes the
// skin's from the box, and the selection between them.
void TuResolutionCombobox::changeEvent(QEvent* event) {
    QComboBox::changeEvent(event);
    if (event->type() != QEvent::PaletteChange)
        return;
    // Each role is copied from the box, except HighlightedText, which takes the box's Text colour,
    // so a selected entry keeps the box's text colour.
    QPalette colours = view()->palette();
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::Text, QPalette::Window,
                                     QPalette::WindowText, QPalette::HighlightedText}) {
        const QPalette::ColorRole from = role == QPalette::HighlightedText ? QPalette::Text : role;
        colours.setColor(role, palette().color(from));
    }
    view()->setPalette(colours);
}

bool TuResolutionCombobox::SetPublished(std::string_view name, const skin::Value& value,
                                        const SkinContext& context) {
    if (name == "Ctl3D") {
        // With Ctl3D on, the base style paints alone; with it off, paintEvent adds a flat border.
        if (!SetFlag(ctl3d_, value))
            return false;
        update();
        return true;
    }
    if (name == "ButtonPicture.Data" || name == "ButtonPicture") {
        const std::optional<QByteArray> bytes = SkinImageBytes(value);
        const QPixmap picture = bytes ? DecodePicture(*bytes) : QPixmap();
        // Bytes that are missing or do not decode leave the button picture unchanged.
        if (picture.isNull())
            return false;
        SetButtonPicture(picture);
        return true;
    }
    return SetCommonProperty(*this, name, value, context);
}

void TuResolutionCombobox::SetButtonPicture(const QPixmap& picture) {
    // copy() keeps a deep copy, so later changes to the caller's pixmap do not reach it.
    button_picture_ = picture.copy();
    update();
}

void TuResolutionCombobox::paintEvent(QPaintEvent* event) {
    QComboBox::paintEvent(event);
    if (ctl3d_)
        return;
    QPainter painter(this);
    // A one-pixel flat border; the button picture covers a strip 17 pixels wide inside the right
    // edge, over the arrow area.
    painter.setPen(QPen(QColor(127, 157, 185), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (!button_picture_.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(QRect(width() - 18, 1, 17, height() - 2), button_picture_);
    }
}

TuEdit::TuEdit(QWidget* parent) : QLineEdit(parent) {
    // The default size, used until the skin sets one.
    resize(121, 21);
}

bool TuEdit::SetPublished(std::string_view name, const skin::Value& value,
                          const SkinContext& context) {
    if (name == "Text") {
        return SetCaption([this](const QString& text) { setText(text); }, value, context);
    }
    if (name == "MaxLength") {
        const std::optional<int> length = SkinInt(value);
        if (!length || *length < 0)
            return false;
        // Zero means no limit and maps to 32767, QLineEdit's default maximum; a negative value is
        // refused.
        setMaxLength(*length == 0 ? 32767 : *length);
        return true;
    }
    if (name == "BorderStyle") {
        const std::optional<QString> style = SkinIdent(value);
        // A value that is not an identifier matches neither name and is refused.
        if (style != "bsNone" && style != "bsSingle")
            return false;
        setFrame(style == "bsSingle");
        return true;
    }
    return SetCommonProperty(*this, name, value, context);
}

TuPWEdit::TuPWEdit(QWidget* parent) : TuEdit(parent) {
    setEchoMode(QLineEdit::Password);
    setStyleSheet("lineedit-password-character: 42;");
}

TuProgressBar::TuProgressBar(QWidget* parent) : QProgressBar(parent) {
    setTextVisible(false);
    // A range of 0 to 0 makes the span zero, so paintEvent draws no bar until a range is set.
    setRange(0, 0);
    resize(150, 17);
}

bool TuProgressBar::SetPublished(std::string_view name, const skin::Value& value,
                                 const SkinContext& context) {
    // Maps the property name to the colour member it sets; any other name gives null.
    QColor* colour = name == "BackgroundColor" ? &background_
                     : name == "Color"         ? &bar_
                     : name == "BorderColor"   ? &border_
                                               : nullptr;
    if (colour) {
        const std::optional<QColor> read = SkinColour(value);
        if (read)
            *colour = *read;
        // Repaints even when the value was not a colour, in which case the member is unchanged.
        update();
        return read.has_value();
    }
    if (name == "Transparent")
        return SetFlag(transparent_, value);
    // Accepted whatever the value is.
    if (name == "Style" || name == "Colors")
        return true;  // drawn flat in any style
    return SetCommonProperty(*this, name, value, context);
}

void TuProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    // The background fills only when not transparent and a colour has been set.
    if (!transparent_ && background_.isValid())
        painter.fillRect(inner, background_);
    // Computed in qint64 so that extreme ranges, such as INT_MIN to INT_MAX, cannot overflow int.
    const qint64 span = qint64(maximum()) - minimum();
    if (span > 0 && bar_.isValid()) {
        const qint64 done = std::clamp<qint64>(qint64(value()) - minimum(), 0, span);
        // With minimum 0, maximum 200, value 50 and an inner width of 148, the bar is 148*50/200 =
        // 37 pixels wide.
        const int width = static_cast<int>(inner.width() * done / span);
        painter.fillRect(QRect(inner.topLeft(), QSize(width, inner.height())), bar_);
    }
    if (border_.isValid()) {
        // Drawn around the whole widget, one pixel outside the bar's area.
        painter.setPen(border_);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

bool TuPhoneBtn::SetPublished(std::string_view name, const skin::Value& value,
                              const SkinContext& context) {
    if (name == "Caption") {
        // Only the caption is handled here; everything else goes to the common properties.
        return SetCaption([this](const QString& text) { setText(text); }, value, context);
    }
    return SetCommonProperty(*this, name, value, context);
}

// A draggable plain panel whose skin properties are all common ones.
TuPanelForm::TuPanelForm(QWidget* parent) : DragsWindow<QWidget>(parent) {}

bool TuPanelForm::SetPublished(std::string_view name, const skin::Value& value,
                               const SkinContext& context) {
    return SetCommonProperty(*this, name, value, context);
}

}  // namespace launcher::ui
