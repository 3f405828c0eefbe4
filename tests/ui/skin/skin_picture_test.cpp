/*
 * Checks SkinPicture, which accepts bytes by looking at their header when it is made and decodes
 * the body only when the picture is first drawn or decoded ahead. A copy shares the original's
 * decoding, so either one decodes it for both.
 */
#include <gtest/gtest.h>
#include <QImage>

#include "support/skin_objects.hpp"
#include "ui/skin/skin_value.hpp"

namespace launcher::ui {
namespace {

using namespace testing;

// Copies the test helper's bytes into the QByteArray that FromBytes takes.
QByteArray AsBytes(const Bytes& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

// A picture is taken by its header when it is set; its body is decoded when drawn.
TEST(SkinPictureTest, TakesPicturesByTheirHeaderAndDecodesTheBodyWhenDrawn) {
    const QByteArray png = AsBytes(PngBytes(6, 4, QColor(200, 40, 10)));
    struct Case {
        const char* name;
        QByteArray bytes;
        bool taken;
        QSize drawn;  // invalid: nothing to draw
    };
    // The first 40 bytes of a real PNG still fail, so the header check needs more than the
    // signature and size. Text that merely starts with "BM" fails too, as do empty bytes.
    const Case cases[] = {
        {"whole picture", png, true, QSize(6, 4)},
        {"signature and size without the rest of the header", png.left(40), false, QSize()},
        {"no picture", QByteArray("BMnot a bitmap at all"), false, QSize()},
        {"nothing", QByteArray(), false, QSize()},
    };
    for (const Case& c : cases) {
        const SkinPicture picture = SkinPicture::FromBytes(c.bytes);
        EXPECT_EQ(!picture.isNull(), c.taken) << c.name;
        if (picture.isNull())
            continue;
        EXPECT_EQ(picture.Get().size(), c.drawn) << c.name;
    }
}

TEST(SkinPictureTest, CopiesShareOneDecodingWhetherAheadOrOnFirstDraw) {
    const QByteArray png = AsBytes(PngBytes(3, 3, QColor(10, 200, 30)));
    for (const bool ahead : {true, false}) {
        const SkinPicture picture = SkinPicture::FromBytes(png);
        const SkinPicture copy = picture;
        if (ahead)
            picture.DecodeAhead();
        const QImage image = copy.Get().toImage();
        // An equal cacheKey shows both copies hold the same decoded pixmap, whether DecodeAhead
        // ran on the original or the copy's Get decoded first.
        EXPECT_EQ(picture.Get().cacheKey(), copy.Get().cacheKey()) << ahead;
        EXPECT_EQ(image.pixelColor(1, 1), QColor(10, 200, 30)) << ahead;
    }
}

}  // namespace
}  // namespace launcher::ui
