// Feeds arbitrary bytes to the appended-configuration reader and the Blowfish decoders.
#include <cstdint>
#include <string_view>

#include "core/common/error.hpp"
#include "core/config/appended_config.hpp"
#include "core/config/base64.hpp"
#include "core/config/blowfish.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace launcher;
    static const config::ConfigKeys keys =
        config::ConfigKeys::FromProfile(profile::Profile::Embedded());
    const ByteView bytes(data, size);
    const config::MemoryFileBytes file(bytes);
    config::FindConfigTail(file);
    try {
        config::ReadExecutableStructure(file, keys);
    } catch (const FormatError&) {
    }
    config::DecryptStream(bytes, keys.password_1);
    try {
        config::DecryptString(std::string_view(reinterpret_cast<const char*>(data), size),
                              keys.password_1);
    } catch (const FormatError&) {
    }
    return 0;
}
