// skin_read_bench SKIN.bin [RUNS]: grows the given skin block to nearly 5 MiB with large pictures
// that barely compress, then times what the launcher window does with it at start: read it from
// the launcher file, decipher, inflate, parse, build the controls and draw what the first paint
// shows (decoding the pictures it needs).
// Prints the median, and the median of each stage.

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QTemporaryFile>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <vector>

#include "core/config/blowfish.hpp"
#include "core/profile/profile.hpp"
#include "core/skin/skin_block.hpp"
#include "ui/skin/controls.hpp"
#include "ui/skin/main_form.hpp"

namespace {

using namespace launcher;

constexpr std::size_t kTargetStreamBytes = 5 * 1024 * 1024;

// An ARGB picture of seeded noise over a gradient: PNG can hardly shrink it.
Bytes NoisyPng(std::uint32_t seed) {
    QImage image(600, 400, QImage::Format_ARGB32);
    std::mt19937 random(seed);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const std::uint32_t noise = random();
            row[x] = qRgba((x / 4 + (noise & 0x3f)) & 0xff, (y / 3 + ((noise >> 8) & 0x3f)) & 0xff,
                           (noise >> 16) & 0xff, 160 + ((noise >> 24) & 0x5f));
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return Bytes(png.begin(), png.end());
}

// The skin's tree with picture controls added while its stream stays within the target size.
skin::Object Grow(skin::Object root) {
    std::size_t size = skin::WriteComponentStream(root).size();
    for (std::uint32_t n = 1;; ++n) {
        skin::Object image;
        image.class_name = "TuImage";
        image.name = "BenchImage" + std::to_string(n);
        const Bytes data = skin::MakePictureData(NoisyPng(n));
        // Class, ends and the property's name, kind and length add under 64 bytes to a picture.
        const std::size_t grown = size + data.size() + image.name.size() + 64;
        if (grown > kTargetStreamBytes)
            return root;
        size = grown;
        image.properties.push_back({"Picture.Data", skin::Value::Binary(data)});
        root.children.push_back(std::move(image));
    }
}

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Timings {
    std::vector<double> total, decipher, inflate, parse;
    std::size_t controls = 0;
};

// What the first paint draws: the window with its controls, and the images the backdrop
// window draws beneath it.
void DrawFirstPaintPictures(ui::TMainForm& form) {
    QImage window(form.size(), QImage::Format_ARGB32_Premultiplied);
    form.render(&window);
    for (const ui::CreatedControl& control : form.SkinControls()) {
        if (const auto* image = qobject_cast<const ui::TuImage*>(control.widget.data()))
            image->Picture();
    }
}

// The window's path as one call (the figure), then the core's stages one by one (where it goes;
// the rest is building the controls and decoding their pictures).
void TimeOnce(const ui::SkinSource& source, const Bytes& block, Timings& t) {
    auto start = Clock::now();
    {
        ui::TMainForm form;
        form.LoadFromSkinData(source, true, "bench");
        t.controls = form.SkinControls().size();
        DrawFirstPaintPictures(form);
    }
    t.total.push_back(MillisecondsSince(start));

    const std::string& password = source.password;
    start = Clock::now();
    const Bytes compressed = config::DecryptStream(block, password);
    t.decipher.push_back(MillisecondsSince(start));
    start = Clock::now();
    skin::Inflater inflater(compressed.size(), skin::kMaxInflatedSkin);
    inflater.Feed(compressed);
    const ByteView stream = inflater.Finish();
    t.inflate.push_back(MillisecondsSince(start));
    start = Clock::now();
    const skin::ReadResult read = skin::ReadComponentStream(stream);
    t.parse.push_back(MillisecondsSince(start));
}

Bytes ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: skin_read_bench SKIN.bin [RUNS]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
    try {
        const std::string password =
            profile::Profile::Embedded().Require("blowfish", "skin_password");
        const skin::ReadResult demo = skin::ReadSkinBlock(ReadFile(argv[1]), password);
        const skin::Object grown = Grow(demo.root);
        const Bytes block = skin::BuildSkinBlock(grown, password);
        QTemporaryFile file;
        if (!file.open() || file.write(reinterpret_cast<const char*>(block.data()),
                                       static_cast<qint64>(block.size())) !=
                                static_cast<qint64>(block.size()))
            throw std::runtime_error("cannot write the grown skin");
        file.flush();
        const ui::SkinSource source{file.fileName().toStdString(), 0,
                                    static_cast<std::int64_t>(block.size()), password,
                                    ui::SkinContext{profile::Profile::Embedded().AnsiCodepage()}};
        Timings t;
        for (int i = 0; i < runs; ++i)
            TimeOnce(source, block, t);
        const double stages = Median(t.decipher) + Median(t.inflate) + Median(t.parse);
        std::printf(
            "skin_read: block %zu bytes, %zu controls built, median of %d runs %.1f ms "
            "(min %.1f, max %.1f; decipher %.1f, inflate %.1f, parse %.1f, the rest (reading "
            "the file, building the controls, decoding and drawing their pictures) %.1f)\n",
            block.size(), t.controls, runs, Median(t.total),
            *std::min_element(t.total.begin(), t.total.end()),
            *std::max_element(t.total.begin(), t.total.end()), Median(t.decipher),
            Median(t.inflate), Median(t.parse), Median(t.total) - stages);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "skin_read_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
