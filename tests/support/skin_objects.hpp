/*
 * Short builders that assemble skin::Object trees and picture bytes in test code. P and the value
 * helpers wrap the skin::Property and skin::Value factories. Obj fills an object's fields by
 * moving its arguments in, and Box and With produce property lists that are joined by appending.
 * PngBytes and GifBytes return whole file contents as Bytes, for tests that load pictures.
 */
#pragma once
// Skin object trees and pictures for the window tests, built in code.

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/skin/component.hpp"

namespace launcher::ui::testing {

inline skin::Property P(std::string name, skin::Value value) {
    return skin::Property{std::move(name), std::move(value)};
}
inline skin::Value Int(std::int64_t v) {
    return skin::Value::Integer(v);
}
inline skin::Value Ident(std::string v) {
    return skin::Value::Ident(std::move(v));
}
inline skin::Value Text(std::string_view v) {
    return skin::Value::Utf8Text(v);
}
inline skin::Value Bool(bool v) {
    return skin::Value::Bool(v);
}

inline skin::Object Obj(std::string class_name, std::string name,
                        std::vector<skin::Property> properties,
                        std::vector<skin::Object> children = {}) {
    skin::Object object;
    object.class_name = std::move(class_name);
    object.name = std::move(name);
    object.properties = std::move(properties);
    object.children = std::move(children);
    return object;
}

// The four geometry properties come in the order Left, Top, Width, Height; With(Box(1, 2, 3, 4),
// {p}) then yields five properties with p last.
inline std::vector<skin::Property> Box(int left, int top, int width, int height) {
    return {P("Left", Int(left)), P("Top", Int(top)), P("Width", Int(width)),
            P("Height", Int(height))};
}

// base is taken by value and returned, so the caller's list is left unchanged; names are not
// merged, so a property given twice stays twice.
inline std::vector<skin::Property> With(std::vector<skin::Property> base,
                                        std::initializer_list<skin::Property> more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

// PNG file bytes of a filled picture; `alpha` below 255 gives soft pixels.
inline Bytes PngBytes(int width, int height, QColor colour) {
    // Format_ARGB32 keeps the colour's alpha, so a translucent QColor gives translucent pixels in
    // the PNG.
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // The encoded bytes are copied out of the QByteArray before it goes out of scope.
    return Bytes(data.begin(), data.end());
}

// A 1 x 1 GIF with `frames` frames, looping, 100 ms each.
inline Bytes GifBytes(int frames) {
    Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
    const std::string loop = "\x21\xFF\x0BNETSCAPE2.0\x03\x01";
    gif.insert(gif.end(), loop.begin(), loop.end());
    gif.insert(gif.end(), {0, 0, 0});
    // Each pass appends the same blocks for one frame, except for one byte that alternates between
    // odd and even i.
    for (int i = 0; i < frames; ++i) {
        gif.insert(gif.end(), {0x21, 0xF9, 4, 0, 10, 0, 0, 0});
        gif.insert(gif.end(), {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0});
        gif.insert(gif.end(), {2, 2, static_cast<std::uint8_t>(i % 2 ? 0x4C : 0x44), 1, 0});
    }
    // The closing byte follows the last frame; with frames 0 the bytes hold only the header and
    // loop blocks.
    gif.push_back(0x3B);
    return gif;
}

}  // namespace launcher::ui::testing
