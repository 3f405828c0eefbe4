// Skin streams on arbitrary bytes: a skin block is outside input as soon as a launcher file is
// edited. Whatever the reader keeps must write back to a stream that reads completely, writes
// the same bytes again and survives the text form; a complete read writes back the input itself.
#include <algorithm>
#include <cstdint>

#include "core/skin/component_stream.hpp"
#include "core/skin/skin_block.hpp"

namespace {

void CheckTextForm(const launcher::skin::Object& root, const launcher::Bytes& stream) {
    using namespace launcher::skin;
    std::string text;
    try {
        text = ObjectToText(root);
    } catch (const launcher::FormatError&) {
        return;  // names that are not identifiers have no text form
    }
    if (WriteComponentStream(TextToObject(text)) != stream)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace launcher::skin;
    const launcher::ByteView input(data, size);
    const ReadResult first = ReadComponentStream(input);
    const launcher::Bytes written = WriteComponentStream(first.root);
    if (!first.error &&
        (written.size() > size || !std::equal(written.begin(), written.end(), input.begin())))
        __builtin_trap();
    const ReadResult second = ReadComponentStream(written);
    if (second.error || WriteComponentStream(second.root) != written)
        __builtin_trap();
    CheckTextForm(second.root, written);

    if (const auto picture = ParsePictureData(input)) {
        if (picture->image.data() < data ||
            picture->image.data() + picture->image.size() > data + size ||
            DetectImageFormat(picture->image) == ImageFormat::Unknown)
            __builtin_trap();
    }
    return 0;
}
