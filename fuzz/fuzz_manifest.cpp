// Feeds arbitrary bytes to the release manifest reader. What it accepts must name only safe
// paths and usable mirrors, agree with itself, and read back the same from what the writer
// makes of it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/common/error.hpp"
#include "core/update/manifest.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace launcher::update;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Manifest manifest;
    try {
        manifest = ReadManifest(bytes);
    } catch (const launcher::FormatError&) {
        return 0;
    }
    for (const ManifestFile& file : manifest.files) {
        if (ManifestPathRefusal(file.path) ||
            static_cast<std::int64_t>(file.blocks.size()) !=
                BlockCount(file.size, manifest.block_size))
            std::abort();
    }
    if (manifest.mirrors.size() > launcher::catalogue::kMostMirrors)
        std::abort();
    for (const launcher::catalogue::MirrorEntry& mirror : manifest.mirrors) {
        if (!launcher::catalogue::UsableMirrorAddress(mirror.url))
            std::abort();
    }
    if (!(ReadManifest(WriteManifest(manifest)) == manifest))
        std::abort();
    return 0;
}
