#pragma once
// Reading a skin's property values as the widgets need them: colours in the form's colour
// numbering, texts in the skin's code page, pictures as image file bytes, cursors by name.

#include <QByteArray>
#include <QColor>
#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/skin/component.hpp"

namespace launcher::ui {

// What a property value is read with: the code page of single-byte skin texts.
struct SkinContext {
    std::string codepage = "CP936";
};

std::optional<int> SkinInt(const skin::Value& value);
std::optional<bool> SkinBool(const skin::Value& value);
std::optional<QString> SkinText(const skin::Value& value, const SkinContext& context);
std::optional<QString> SkinIdent(const skin::Value& value);

// A colour number ($00BBGGRR, or a system colour with the high byte set) or a colour name such
// as clRed or clBtnFace. clNone and clDefault give an invalid QColor.
std::optional<QColor> SkinColour(const skin::Value& value);
QColor ColourFromNumber(std::int64_t number);

// Image file bytes of a picture property: picture data with a class name in front, or the
// bytes of an image file as they stand. Empty when the value holds no known image.
std::optional<QByteArray> SkinImageBytes(const skin::Value& value);

// Decodes image file bytes by their signature, so no other decoder is tried (or loaded) first.
// Null when they hold no picture.
QPixmap DecodePicture(const QByteArray& bytes);

// A skin picture kept as its image file bytes until it is first drawn, then only in the form
// it is drawn from. Pictures the first paint shows are decoded ahead on the worker threads
// while the window is built; drawing takes over a decoding nobody has begun, or waits for
// one under way. Copies share the picture. Get() belongs to the user-interface thread.
class SkinPicture {
  public:
    SkinPicture() = default;
    // Null when the bytes start like no picture the decoders know (read from the header only).
    static SkinPicture FromBytes(const QByteArray& bytes);
    bool isNull() const { return !state_; }
    void DecodeAhead() const;
    // Null when the picture's data is corrupt.
    const QPixmap& Get() const;

  private:
    struct State;
    std::shared_ptr<State> state_;
};
bool IsGif(const QByteArray& bytes);
// A window icon property: the bytes of an icon file, or a picture as SkinImageBytes reads it.
// Nothing when they hold no picture.
std::optional<QIcon> SkinIcon(const skin::Value& value);

// crHandPoint and the other cursor names.
std::optional<Qt::CursorShape> SkinCursor(const skin::Value& value);

}  // namespace launcher::ui
