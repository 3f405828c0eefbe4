/*
 * Finds the version resource of a PE image by reading only the headers, the section table and the
 * resource directory through an ImageSource. The PeImage constructor follows the MZ header's
 * pointer to the PE signature, takes the resource directory's address from the optional header and
 * loads the section table. VersionResource then walks the three resource levels (type 16, first
 * name, first language) to a data entry and maps its address to a file offset through the
 * sections. IsPeImage turns any FormatError into false. FindVersionResource returns nothing for a
 * non-MZ image but lets errors in an MZ image propagate.
 */
#include "platform/pe/pe_image.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace launcher::pe {

namespace {

constexpr std::uint32_t kRtVersion = 16;
// In a resource entry's data field this bit marks a subdirectory; without it the field points to a
// data entry.
constexpr std::uint32_t kHighBit = 0x80000000u;
// Data directory slot of the resource table.
constexpr std::size_t kResourceDirectoryIndex = 2;

// One section header: virtual address, the larger of virtual and raw size, raw data offset and raw
// size.
struct Section {
    std::uint64_t address;
    std::uint64_t extent;
    std::uint64_t file_offset;
    std::uint64_t file_size;
};

class PeImage {
  public:
    explicit PeImage(const ImageSource& image) : in_(image) {
        // e_lfanew: file offset of the PE signature.
        const std::uint64_t pe = in_.U32(0x3C);
        if (in_.U32(pe) != 0x00004550u)
            throw FormatError("no PE signature");
        // The COFF header follows the 4-byte signature; its section count is at +2 and its
        // optional-header size at +16, and the optional header starts 20 bytes after it.
        const std::size_t sections = in_.U16(pe + 6);
        const std::uint64_t optional = pe + 24;
        const std::uint64_t optional_size = in_.U16(pe + 20);
        ReadResourceDirectory(optional);
        // Section headers are 40 bytes each and follow the optional header; at most 65535 of them
        // stay under kMaxImageRead.
        const Bytes table_bytes = in_.Read(optional + optional_size, 40 * sections);
        const ByteReader table(table_bytes);
        for (std::size_t i = 0; i < sections; ++i) {
            const std::size_t s = 40 * i;
            sections_.push_back({table.U32(s + 12), std::max(table.U32(s + 8), table.U32(s + 16)),
                                 table.U32(s + 20), table.U32(s + 16)});
        }
    }

    std::optional<Bytes> VersionResource() const {
        if (resource_rva_ == 0)
            return std::nullopt;
        // Requires the 16-byte root header to lie in a section's raw data; every later directory
        // offset is added to this file offset.
        const std::uint64_t root = Offset(resource_rva_, 16);
        const auto type = Entry(root, kRtVersion);
        if (!type || !(*type & kHighBit))
            return std::nullopt;
        // First entry of the name level, whatever its id or name.
        const auto name = Entry(root + (*type & ~kHighBit), std::nullopt);
        if (!name || !(*name & kHighBit))
            return std::nullopt;
        const auto language = Entry(root + (*name & ~kHighBit), std::nullopt);
        // The language level must end in a data entry, not another directory.
        if (!language || (*language & kHighBit))
            return std::nullopt;
        const std::uint64_t data = root + *language;
        // A data entry holds the data's address and, 4 bytes on, its size; the whole range must
        // sit in one section's raw data.
        const std::uint32_t size = in_.U32(data + 4);
        return in_.Read(Offset(in_.U32(data), size), size);
    }

  private:
    void ReadResourceDirectory(std::uint64_t optional) {
        const std::uint16_t magic = in_.U16(optional);
        if (magic != 0x10b && magic != 0x20b)
            throw FormatError("unknown optional header");
        // NumberOfRvaAndSizes sits at 92 in PE32 and at 108 in PE32+; 8-byte (address, size)
        // directories follow it. With 2 or fewer, resource_rva_ stays 0.
        const std::uint64_t count_at = optional + (magic == 0x10b ? 92 : 108);
        if (in_.U32(count_at) <= kResourceDirectoryIndex)
            return;
        resource_rva_ = in_.U32(count_at + 4 + 8 * kResourceDirectoryIndex);
    }

    // File offset of `size` bytes at the relative virtual address.
    std::uint64_t Offset(std::uint64_t rva, std::uint64_t size) const {
        // Example: section at 0x1000, extent 0x2000, raw 0x1800 bytes at 0x400; rva 0x1800 with
        // size 0x100 gives inside 0x800 and offset 0xC00. A range that passes the raw data stops
        // the search.
        for (const Section& s : sections_) {
            if (rva < s.address || rva - s.address >= s.extent)
                continue;
            const std::uint64_t inside = rva - s.address;
            if (inside + size > s.file_size)
                break;
            return s.file_offset + inside;
        }
        throw FormatError("address outside the image's sections");
    }

    // The data field of the first entry of the directory at `dir` whose id is `id`, or of its
    // first entry at all when `id` is empty. Data fields are offsets from the directory root.
    std::optional<std::uint32_t> Entry(std::uint64_t dir, std::optional<std::uint32_t> id) const {
        // Named entries, then id entries, 8 bytes each after the 16-byte header.
        const std::size_t count = std::size_t{in_.U16(dir + 12)} + in_.U16(dir + 14);
        const Bytes entries_bytes = in_.Read(dir + 16, 8 * count);
        const ByteReader entries(entries_bytes);
        for (std::size_t i = 0; i < count; ++i) {
            // Named entries carry the high bit in their name field, so an id lookup never matches
            // them.
            if (!id || entries.U32(8 * i) == *id)
                return entries.U32(8 * i + 4);
        }
        return std::nullopt;
    }

    const ImageSource& in_;
    std::uint32_t resource_rva_ = 0;
    std::vector<Section> sections_;
};

}  // namespace

bool IsPeImage(const ImageSource& image) {
    try {
        // The reads run only after the size check; a signature pointer past the end throws and
        // gives false.
        return image.Size() >= 0x40 && image.U16(0) == 0x5A4D &&
               image.U32(image.U32(0x3C)) == 0x00004550u;
    } catch (const FormatError&) {
        return false;
    }
}

std::optional<Bytes> FindVersionResource(const ImageSource& image) {
    if (image.Size() < 0x40 || image.U16(0) != 0x5A4D)
        return std::nullopt;
    return PeImage(image).VersionResource();
}

}  // namespace launcher::pe
