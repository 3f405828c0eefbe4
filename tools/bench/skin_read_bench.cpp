// skin_read_bench SKIN.bin [RUNS]: grows the given skin block to nearly 5 MiB with large pictures
// that barely compress, then times what a launcher does with it at start: decipher, inflate,
// parse, and decode every picture. Prints the median, and the median of each stage.

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "core/config/blowfish.hpp"
#include "core/profile/profile.hpp"
#include "core/skin/skin_block.hpp"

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

bool IsPictureProperty(const std::string& name) {
    return name.starts_with("Picture") || name == "ButtonPicture.Data";
}

// Decodes every picture of the tree the way the window does; returns how many decoded.
int DecodePictures(const skin::Object& object) {
    int decoded = 0;
    for (const auto& property : object.properties) {
        if (property.value.kind != skin::ValueKind::vaBinary || !IsPictureProperty(property.name))
            continue;
        ByteView bytes = property.value.binary;
        if (property.name.ends_with(".Data")) {
            const auto picture = skin::ParsePictureData(bytes);
            if (!picture)
                continue;
            bytes = picture->image;
        }
        const QImage image = QImage::fromData(bytes.data(), static_cast<int>(bytes.size()));
        decoded += image.isNull() ? 0 : 1;
    }
    for (const auto& child : object.children)
        decoded += DecodePictures(child);
    return decoded;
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
    std::vector<double> total, decipher, inflate, parse, decode;
    int pictures = 0;
};

// The launcher's path as one call (the figure), then the same stages one by one (where it goes).
void TimeOnce(const Bytes& block, const std::string& password, Timings& t) {
    auto start = Clock::now();
    t.pictures = DecodePictures(skin::ReadSkinBlock(block, password).root);
    t.total.push_back(MillisecondsSince(start));

    start = Clock::now();
    const Bytes compressed = config::DecryptStream(block, password);
    t.decipher.push_back(MillisecondsSince(start));
    start = Clock::now();
    const Bytes stream = skin::InflateZlib(compressed, skin::kMaxInflatedSkin);
    t.inflate.push_back(MillisecondsSince(start));
    start = Clock::now();
    const skin::ReadResult read = skin::ReadComponentStream(stream);
    t.parse.push_back(MillisecondsSince(start));
    start = Clock::now();
    DecodePictures(read.root);
    t.decode.push_back(MillisecondsSince(start));
}

Bytes ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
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
        Timings t;
        for (int i = 0; i < runs; ++i)
            TimeOnce(block, password, t);
        std::printf(
            "skin_read: block %zu bytes, %d pictures decoded, median of %d runs %.1f ms "
            "(decipher %.1f, inflate %.1f, parse %.1f, decode pictures %.1f)\n",
            block.size(), t.pictures, runs, Median(t.total), Median(t.decipher), Median(t.inflate),
            Median(t.parse), Median(t.decode));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "skin_read_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
