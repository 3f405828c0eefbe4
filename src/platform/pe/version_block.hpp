#pragma once
// Writer of a VS_VERSIONINFO block, usable at compile time. The Linux launcher carries such a
// block in its ELF section ".rsrc_version" so that the same reader that looks into Windows
// executables finds its description and version (see version_section.cmake).

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace launcher::pe {

inline constexpr std::size_t kVersionBlockCapacity = 1024;
inline constexpr const char* kVersionSectionName = ".rsrc_version";

struct VersionBlockFields {
    std::u16string_view description;
    std::u16string_view version;             // "1.0.0.6"
    std::array<std::uint16_t, 4> numbers{};  // the same version as four numbers
    std::uint16_t language = 0x0804;         // Chinese (PRC)
    std::uint16_t codepage = 1200;           // UTF-16
};

// The block, zero-padded to the capacity; its first word is its real length.
using VersionBlock = std::array<std::uint8_t, kVersionBlockCapacity>;

namespace detail {

class BlockWriter {
  public:
    constexpr void U16(std::uint16_t v) {
        Byte(static_cast<std::uint8_t>(v));
        Byte(static_cast<std::uint8_t>(v >> 8));
    }
    constexpr void U32(std::uint32_t v) {
        U16(static_cast<std::uint16_t>(v));
        U16(static_cast<std::uint16_t>(v >> 16));
    }
    constexpr void Text(std::u16string_view text) {
        for (char16_t c : text)
            U16(static_cast<std::uint16_t>(c));
        U16(0);
    }
    constexpr void Align() {
        while (size_ % 4 != 0)
            Byte(0);
    }
    // Header of a node whose length is patched by End(); returns the node's offset.
    constexpr std::size_t Begin(std::u16string_view key, std::uint16_t value_length,
                                std::uint16_t type) {
        Align();
        const std::size_t start = size_;
        U16(0);
        U16(value_length);
        U16(type);
        Text(key);
        Align();
        return start;
    }
    constexpr void End(std::size_t start) {
        const std::size_t length = size_ - start;
        block_[start] = static_cast<std::uint8_t>(length);
        block_[start + 1] = static_cast<std::uint8_t>(length >> 8);
    }
    constexpr const VersionBlock& Block() const { return block_; }

  private:
    constexpr void Byte(std::uint8_t b) {
        if (size_ >= block_.size())
            throw std::length_error("version block too large");
        block_[size_++] = b;
    }

    VersionBlock block_{};
    std::size_t size_ = 0;
};

constexpr void StringEntry(BlockWriter& w, std::u16string_view key, std::u16string_view value) {
    const std::size_t node = w.Begin(key, static_cast<std::uint16_t>(value.size() + 1), 1);
    w.Text(value);
    w.End(node);
}

constexpr char16_t HexDigit(unsigned v) {
    return static_cast<char16_t>(v < 10 ? u'0' + v : u'a' + (v - 10));
}

}  // namespace detail

constexpr VersionBlock BuildVersionBlock(const VersionBlockFields& f) {
    detail::BlockWriter w;
    const std::size_t root = w.Begin(u"VS_VERSION_INFO", 52, 0);
    const std::uint32_t high = (std::uint32_t{f.numbers[0]} << 16) | f.numbers[1];
    const std::uint32_t low = (std::uint32_t{f.numbers[2]} << 16) | f.numbers[3];
    for (std::uint32_t v :
         {0xFEEF04BDu, 0x00010000u, high, low, high, low, 0x3Fu, 0u, 0x40004u, 1u, 0u, 0u, 0u}) {
        w.U32(v);
    }
    const std::size_t string_info = w.Begin(u"StringFileInfo", 0, 1);
    const std::uint32_t translation = (std::uint32_t{f.language} << 16) | f.codepage;
    char16_t table_key[8]{};
    for (int i = 0; i < 8; ++i)
        table_key[i] = detail::HexDigit((translation >> (28 - 4 * i)) & 15);
    const std::size_t table = w.Begin(std::u16string_view(table_key, 8), 0, 1);
    detail::StringEntry(w, u"FileDescription", f.description);
    detail::StringEntry(w, u"FileVersion", f.version);
    detail::StringEntry(w, u"ProductVersion", f.version);
    w.End(table);
    w.End(string_info);
    const std::size_t var_info = w.Begin(u"VarFileInfo", 0, 1);
    const std::size_t var = w.Begin(u"Translation", 4, 0);
    w.U16(f.language);
    w.U16(f.codepage);
    w.End(var);
    w.End(var_info);
    w.End(root);
    return w.Block();
}

}  // namespace launcher::pe

// Places a version block in the ELF section ".rsrc_version" of the program that uses it once.
#define LAUNCHER_VERSION_SECTION(DESCRIPTION, VERSION, N1, N2, N3, N4)                \
    extern "C" __attribute__((                                                        \
        used, section(".rsrc_version"))) constinit const ::launcher::pe::VersionBlock \
        launcher_version_block =                                                      \
            ::launcher::pe::BuildVersionBlock({DESCRIPTION, VERSION, {N1, N2, N3, N4}})
