// Skin text forms on arbitrary bytes: operators write them by hand. The parser either refuses
// the text with a line and column or gives a tree whose stream reads back to the same tree
// and whose text parses to it again.
#include <cstdint>
#include <string_view>

#include "core/skin/component_stream.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace launcher::skin;
    Object object;
    try {
        object = TextToObject(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const TextFormError& error) {
        if (error.line < 1 || error.column < 1)
            __builtin_trap();
        return 0;
    }
    launcher::Bytes stream;
    try {
        stream = WriteComponentStream(object);
    } catch (const launcher::FormatError&) {
        return 0;  // a name longer than a short text holds
    }
    const ReadResult read = ReadComponentStream(stream);
    if (read.error || WriteComponentStream(read.root) != stream)
        __builtin_trap();
    if (WriteComponentStream(TextToObject(ObjectToText(read.root))) != stream)
        __builtin_trap();
    return 0;
}
