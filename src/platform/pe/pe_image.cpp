#include "platform/pe/pe_image.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace launcher::pe {

namespace {

constexpr std::uint32_t kRtVersion = 16;
constexpr std::uint32_t kHighBit = 0x80000000u;
constexpr std::size_t kResourceDirectoryIndex = 2;

struct Section {
    std::uint64_t address;
    std::uint64_t extent;
    std::uint64_t file_offset;
    std::uint64_t file_size;
};

class PeImage {
  public:
    explicit PeImage(ByteView file) : in_(file) {
        const std::size_t pe = in_.U32(0x3C);
        if (in_.U32(pe) != 0x00004550u)
            throw FormatError("no PE signature");
        const std::size_t sections = in_.U16(pe + 6);
        const std::size_t optional = pe + 24;
        const std::size_t optional_size = in_.U16(pe + 20);
        ReadResourceDirectory(optional);
        for (std::size_t i = 0; i < sections; ++i) {
            const std::size_t s = optional + optional_size + 40 * i;
            sections_.push_back({in_.U32(s + 12), std::max(in_.U32(s + 8), in_.U32(s + 16)),
                                 in_.U32(s + 20), in_.U32(s + 16)});
        }
    }

    std::optional<ByteView> VersionResource() const {
        if (resource_rva_ == 0)
            return std::nullopt;
        const std::size_t root = Offset(resource_rva_, 16);
        const auto type = Entry(root, kRtVersion);
        if (!type || !(*type & kHighBit))
            return std::nullopt;
        const auto name = Entry(root + (*type & ~kHighBit), std::nullopt);
        if (!name || !(*name & kHighBit))
            return std::nullopt;
        const auto language = Entry(root + (*name & ~kHighBit), std::nullopt);
        if (!language || (*language & kHighBit))
            return std::nullopt;
        const std::size_t data = root + *language;
        return in_.Slice(Offset(in_.U32(data), in_.U32(data + 4)), in_.U32(data + 4));
    }

  private:
    void ReadResourceDirectory(std::size_t optional) {
        const std::uint16_t magic = in_.U16(optional);
        if (magic != 0x10b && magic != 0x20b)
            throw FormatError("unknown optional header");
        const std::size_t count_at = optional + (magic == 0x10b ? 92 : 108);
        if (in_.U32(count_at) <= kResourceDirectoryIndex)
            return;
        resource_rva_ = in_.U32(count_at + 4 + 8 * kResourceDirectoryIndex);
    }

    // File offset of `size` bytes at the relative virtual address.
    std::size_t Offset(std::uint64_t rva, std::uint64_t size) const {
        for (const Section& s : sections_) {
            if (rva < s.address || rva - s.address >= s.extent)
                continue;
            const std::uint64_t inside = rva - s.address;
            if (inside + size > s.file_size)
                break;
            in_.Slice(s.file_offset + inside, size);
            return s.file_offset + inside;
        }
        throw FormatError("address outside the image's sections");
    }

    // The data field of the first entry of the directory at `dir` whose id is `id`, or of its
    // first entry at all when `id` is empty. Data fields are offsets from the directory root.
    std::optional<std::uint32_t> Entry(std::size_t dir, std::optional<std::uint32_t> id) const {
        const std::size_t count = std::size_t{in_.U16(dir + 12)} + in_.U16(dir + 14);
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t entry = dir + 16 + 8 * i;
            if (!id || in_.U32(entry) == *id)
                return in_.U32(entry + 4);
        }
        return std::nullopt;
    }

    ByteReader in_;
    std::uint32_t resource_rva_ = 0;
    std::vector<Section> sections_;
};

}  // namespace

bool IsPeImage(ByteView file) {
    const ByteReader in(file);
    if (in.size() < 0x40 || in.U16(0) != 0x5A4D)
        return false;
    const std::size_t pe = in.U32(0x3C);
    return pe <= in.size() - 4 && in.U32(pe) == 0x00004550u;
}

std::optional<ByteView> FindVersionResource(ByteView file) {
    const ByteReader in(file);
    if (in.size() < 0x40 || in.U16(0) != 0x5A4D)
        return std::nullopt;
    return PeImage(file).VersionResource();
}

}  // namespace launcher::pe
