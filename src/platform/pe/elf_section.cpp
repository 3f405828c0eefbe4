/*
 * Finds a named section in a little-endian ELF file through ImageSource, reading only header
 * fields, section headers, the section-name table and the chosen section. FindElfSection checks
 * the magic and data-encoding bytes and picks the 32- or 64-bit field offsets. ElfFile::Find then
 * walks the section table, comparing each name read from the table at the names index. Every read
 * goes through ImageSource, so an offset outside the file throws FormatError.
 */
#include "platform/pe/elf_section.hpp"

#include <cstdint>
#include <string>

namespace launcher::pe {

namespace {

// In ELF, section type 8 (SHT_NOBITS) marks a section that occupies no bytes in the file, such as
// .bss.
constexpr std::uint32_t kNoBits = 8;

// Field offsets of the headers, which differ between the two classes.
struct ElfLayout {
    bool wide;
    std::size_t section_table, entry_size, entry_count, names_index;
    std::size_t name, type, offset, size;
};
// The header fields are e_shoff, e_shentsize, e_shnum and e_shstrndx. The section header fields
// are sh_name, sh_type, sh_offset and sh_size.
constexpr ElfLayout kElf32{false, 0x20, 0x2E, 0x30, 0x32, 0x00, 0x04, 0x10, 0x14};
constexpr ElfLayout kElf64{true, 0x28, 0x3A, 0x3C, 0x3E, 0x00, 0x04, 0x18, 0x20};

struct SectionHeader {
    std::uint32_t name;
    std::uint32_t type;
    std::uint64_t offset;
    std::uint64_t size;
};

class ElfFile {
  public:
    ElfFile(const ImageSource& image, const ElfLayout& layout) : in_(image), layout_(layout) {}

    std::optional<Bytes> Find(std::string_view wanted) const {
        const std::size_t count = in_.U16(layout_.entry_count);
        const std::size_t names = in_.U16(layout_.names_index);
        // No sections, or a names index past the last one, means there is no name table to search.
        if (count == 0 || names >= count)
            return std::nullopt;
        const Bytes name_table = Contents(Header(names));
        for (std::size_t i = 0; i < count; ++i) {
            const SectionHeader header = Header(i);
            // The first matching section with file contents wins, and later duplicates are
            // ignored.
            if (header.type != kNoBits && NameAt(name_table, header.name) == wanted) {
                return Contents(header);
            }
        }
        return std::nullopt;
    }

  private:
    std::uint64_t Address(std::uint64_t offset) const {
        if (!layout_.wide)
            return in_.U32(offset);
        // A 64-bit value is read as two little-endian halves. Low 0x00000001 and high 0x00000002
        // give 0x200000001.
        return in_.U32(offset) | (std::uint64_t{in_.U32(offset + 4)} << 32);
    }

    SectionHeader Header(std::size_t index) const {
        const std::uint64_t table = Address(layout_.section_table);
        if (table > in_.Size())
            throw FormatError("section table outside the file");
        // The entry size is taken from the header, not assumed. A table at 0x1000 with 0x40-byte
        // entries puts index 3 at 0x10C0.
        const std::uint64_t at = table + std::uint64_t{in_.U16(layout_.entry_size)} * index;
        if (at > in_.Size())
            throw FormatError("section header outside the file");
        return {in_.U32(at + layout_.name), in_.U32(at + layout_.type),
                Address(at + layout_.offset), Address(at + layout_.size)};
    }

    Bytes Contents(const SectionHeader& header) const {
        // The size is checked against the limit before it is narrowed to size_t.
        if (header.size > kMaxImageRead)
            throw FormatError("section too large");
        return in_.Read(header.offset, static_cast<std::size_t>(header.size));
    }

    static std::string_view NameAt(const Bytes& table, std::uint32_t offset) {
        if (offset >= table.size())
            return {};
        const auto* start = reinterpret_cast<const char*>(table.data()) + offset;
        std::size_t length = 0;
        // The name stops at a NUL or at the table's end, so an unterminated last name is cut off
        // there.
        while (offset + length < table.size() && start[length] != '\0')
            ++length;
        return {start, length};
    }

    const ImageSource& in_;
    const ElfLayout& layout_;
};

}  // namespace

bool IsElfImage(const ImageSource& image) {
    if (image.Size() < 6)
        return false;
    const Bytes head = image.Read(0, 4);
    return head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F';
}

std::optional<Bytes> FindElfSection(const ImageSource& image, std::string_view name) {
    if (!IsElfImage(image))
        return std::nullopt;
    const Bytes ident = image.Read(4, 2);
    // ident[1] is EI_DATA, where 1 means little-endian. ident[0] is EI_CLASS, where 1 is 32-bit
    // and 2 is 64-bit.
    if (ident[1] != 1)
        return std::nullopt;
    if (ident[0] == 1)
        return ElfFile(image, kElf32).Find(name);
    if (ident[0] == 2)
        return ElfFile(image, kElf64).Find(name);
    return std::nullopt;
}

}  // namespace launcher::pe
