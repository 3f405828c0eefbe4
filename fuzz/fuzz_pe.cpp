// The version resource reader over arbitrary bytes: PE images, ELF programs, anything else.
#include <cstddef>
#include <cstdint>

#include "platform/pe/file_version.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto info = launcher::pe::ReadVersionInfo(launcher::ByteView(data, size));
    if (info) {
        info->Query("FileDescription");
        info->Query("FileVersion");
    }
    return 0;
}
