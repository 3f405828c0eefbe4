/*
 * Converts skin values into Qt values. Each reader returns nothing when the value's kind or range
 * does not fit, so the caller skips the property. Images are recognised by their signature and
 * decoded only by the matching Qt decoder. SkinPicture delays decoding and keeps its state in a
 * shared object under a mutex, so a worker thread and the user-interface thread together decode
 * each picture once.
 */
#include "ui/skin/skin_value.hpp"

#include <QBuffer>
#include <QImageReader>
#include <QThreadPool>
#include <array>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <utility>

#include "core/skin/skin_block.hpp"
#include "core/skin/vocabulary.hpp"

namespace launcher::ui {

namespace {

constexpr std::int64_t kNoColour = 0x1FFFFFFF;       // clNone
constexpr std::int64_t kDefaultColour = 0x20000000;  // clDefault

// The Windows default system colours, by index.
constexpr std::array<std::uint32_t, 31> kSystemColours = {
    0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x0078D7, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xFFFFE1, 0x000000, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x0078D7, 0xF0F0F0};

struct NamedCursor {
    std::string_view name;
    Qt::CursorShape shape;
};

// Looked up by exact, case-sensitive name. crDefault and crArrow give the same shape.
constexpr NamedCursor kCursorNames[] = {
    {"crDefault", Qt::ArrowCursor},
    {"crArrow", Qt::ArrowCursor},
    {"crCross", Qt::CrossCursor},
    {"crIBeam", Qt::IBeamCursor},
    {"crSizeAll", Qt::SizeAllCursor},
    {"crSizeNESW", Qt::SizeBDiagCursor},
    {"crSizeNS", Qt::SizeVerCursor},
    {"crSizeNWSE", Qt::SizeFDiagCursor},
    {"crSizeWE", Qt::SizeHorCursor},
    {"crUpArrow", Qt::UpArrowCursor},
    {"crHourGlass", Qt::WaitCursor},
    {"crNo", Qt::ForbiddenCursor},
    {"crAppStart", Qt::BusyCursor},
    {"crHelp", Qt::WhatsThisCursor},
    {"crHandPoint", Qt::PointingHandCursor},
    {"crDrag", Qt::DragMoveCursor},
    {"crHSplit", Qt::SplitHCursor},
    {"crVSplit", Qt::SplitVCursor},
};

// The returned array holds a copy of the bytes.
QByteArray AsByteArray(ByteView bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

}  // namespace

// A value outside int's range is refused rather than cut down: 3000000000 gives nothing.
std::optional<int> SkinInt(const skin::Value& value) {
    const std::optional<std::int64_t> number = value.AsInteger();
    if (!number || *number < std::numeric_limits<int>::min() ||
        *number > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*number);
}

std::optional<bool> SkinBool(const skin::Value& value) {
    return value.AsBool();
}

std::optional<QString> SkinText(const skin::Value& value, const SkinContext& context) {
    const std::optional<std::string> text = value.AsText(context.codepage);
    if (!text)
        return std::nullopt;
    return QString::fromStdString(*text);
}

std::optional<QString> SkinIdent(const skin::Value& value) {
    if (value.kind != skin::ValueKind::vaIdent)
        return std::nullopt;
    return QString::fromStdString(value.text);
}

QColor ColourFromNumber(std::int64_t number) {
    if (number == kNoColour || number == kDefaultColour)
        return QColor();
    // Negative numbers end up here too: a 32-bit signed system colour such as -16777201 becomes
    // 0xFF00000F after the cast.
    std::uint32_t bgr = static_cast<std::uint32_t>(number);
    if ((bgr & 0xFF000000u) == 0xFF000000u) {
        const std::uint32_t index = bgr & 0xFFu;
        // Only the low byte picks the entry. 0xFF000040 gives index 64, which is past the table
        // and so gives an invalid colour.
        if (index >= kSystemColours.size())
            return QColor();
        const std::uint32_t rgb = kSystemColours[index];
        return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    }
    // The low byte is red: 0x000000FF gives QColor(255, 0, 0). A high byte other than 0xFF is
    // ignored.
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// An integer is used as a colour number directly. A name is first turned into its number, and any
// other kind of value gives nothing.
std::optional<QColor> SkinColour(const skin::Value& value) {
    if (const std::optional<std::int64_t> number = value.AsInteger())
        return ColourFromNumber(*number);
    if (value.kind != skin::ValueKind::vaIdent)
        return std::nullopt;
    if (const std::optional<std::int64_t> number = skin::ColourNumber(value.text))
        return ColourFromNumber(*number);
    return std::nullopt;
}

std::optional<QByteArray> SkinImageBytes(const skin::Value& value) {
    if (value.kind != skin::ValueKind::vaBinary)
        return std::nullopt;
    // A picture wrapper is tried before signature detection, and only the image inside it is
    // returned.
    if (const std::optional<skin::PictureData> picture = skin::ParsePictureData(value.binary))
        return AsByteArray(picture->image);
    if (skin::DetectImageFormat(value.binary) != skin::ImageFormat::Unknown)
        return AsByteArray(value.binary);
    return std::nullopt;
}

namespace {

skin::ImageFormat FormatOf(const QByteArray& bytes) {
    return skin::DetectImageFormat(
        ByteView(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                 static_cast<std::size_t>(bytes.size())));
}

// These are Qt's format names, so fromData uses that decoder alone.
const char* DecoderOf(const QByteArray& bytes) {
    switch (FormatOf(bytes)) {
        case skin::ImageFormat::Png: return "PNG";
        case skin::ImageFormat::Bmp: return "BMP";
        case skin::ImageFormat::Jpeg: return "JPEG";
        case skin::ImageFormat::Gif: return "GIF";
        case skin::ImageFormat::Unknown: break;
    }
    return nullptr;
}

// Thread-safe (QImage, not QPixmap). Converted in place to the format the window system draws
// from, so that turning it into a pixmap copies nothing.
QImage DecodeImage(const QByteArray& bytes) {
    const char* decoder = DecoderOf(bytes);
    if (!decoder)
        return QImage();
    QImage image = QImage::fromData(bytes, decoder);
    // A failed decode gives a null image, and the conversion is skipped.
    if (!image.isNull())
        image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                : QImage::Format_RGB32);
    return image;
}

}  // namespace

QPixmap DecodePicture(const QByteArray& bytes) {
    // No conversion is asked for, because DecodeImage already produced the format the pixmap uses.
    return QPixmap::fromImage(DecodeImage(bytes), Qt::NoFormatConversion);
}

// The stage only moves forward, from waiting to decoding to decoded, and each step happens once.
struct SkinPicture::State {
    enum class Stage { kWaiting, kDecoding, kDecoded };
    std::mutex mutex;
    std::condition_variable decoded;
    Stage stage = Stage::kWaiting;
    QByteArray bytes;  // released once decoded
    QImage image;      // handed over to `picture` on the user-interface thread
    QPixmap picture;

    // False when someone else has begun.
    bool Decode() {
        QByteArray data;
        {
            std::lock_guard lock(mutex);
            // A caller that loses the race returns at once. Get then waits on the condition for
            // the result.
            if (stage != Stage::kWaiting)
                return false;
            stage = Stage::kDecoding;
            // Moving the bytes out under the lock leaves them to one decoder only and frees them
            // once decoding is done.
            data = std::move(bytes);
        }
        // Decoded outside the lock, so the mutex is not held for the whole decode.
        QImage result = DecodeImage(data);
        {
            std::lock_guard lock(mutex);
            image = std::move(result);
            stage = Stage::kDecoded;
        }
        decoded.notify_all();
        return true;
    }
};

SkinPicture SkinPicture::FromBytes(const QByteArray& bytes) {
    const char* decoder = DecoderOf(bytes);
    QBuffer buffer;
    buffer.setData(bytes);
    // QImageReader::size reads only the header, so the picture's data is not decoded here.
    if (!decoder || !QImageReader(&buffer, decoder).size().isValid())
        return SkinPicture();
    SkinPicture picture;
    picture.state_ = std::make_shared<State>();
    picture.state_->bytes = bytes;
    return picture;
}

void SkinPicture::DecodeAhead() const {
    if (!state_)
        return;
    // The task holds its own copy of the shared state, which stays alive even if every SkinPicture
    // copy is destroyed before the task runs.
    QThreadPool::globalInstance()->start([state = state_] { state->Decode(); });
}

const QPixmap& SkinPicture::Get() const {
    static const QPixmap kNone;
    if (!state_)
        return kNone;
    // If no worker has started, the decode happens here on the user-interface thread. If one is
    // under way, Decode returns false and the wait below blocks until it finishes.
    state_->Decode();
    std::unique_lock lock(state_->mutex);
    state_->decoded.wait(lock, [this] { return state_->stage == State::Stage::kDecoded; });
    // The image moves into the pixmap on the first call only. Later calls find the image null and
    // return the kept pixmap, which stays null for corrupt data.
    if (!state_->image.isNull())
        state_->picture = QPixmap::fromImage(std::move(state_->image), Qt::NoFormatConversion);
    return state_->picture;
}

std::optional<QIcon> SkinIcon(const skin::Value& value) {
    if (value.kind != skin::ValueKind::vaBinary)
        return std::nullopt;
    // The length is given because the literal begins with NUL bytes, where a plain C-string
    // constructor would stop.
    static const QByteArray kIconFileStart("\0\0\1\0", 4);
    QPixmap picture;
    const QByteArray bytes = AsByteArray(value.binary);
    // Icon files are tried first. If loading fails, the pixmap stays null and the result is
    // nothing.
    if (bytes.startsWith(kIconFileStart))
        picture.loadFromData(bytes, "ICO");
    else if (const std::optional<QByteArray> image = SkinImageBytes(value))
        picture = DecodePicture(*image);
    if (picture.isNull())
        return std::nullopt;
    return QIcon(picture);
}

bool IsGif(const QByteArray& bytes) {
    return FormatOf(bytes) == skin::ImageFormat::Gif;
}

std::optional<Qt::CursorShape> SkinCursor(const skin::Value& value) {
    if (value.kind != skin::ValueKind::vaIdent)
        return std::nullopt;
    for (const NamedCursor& cursor : kCursorNames) {
        if (value.text == cursor.name)
            return cursor.shape;
    }
    return std::nullopt;
}

}  // namespace launcher::ui
