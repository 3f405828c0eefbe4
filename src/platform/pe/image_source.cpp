/*
 * Provides bounds-checked reading for program images. Read rejects oversized or out-of-file
 * requests with FormatError before it calls a subclass's ReadInto, and U16 and U32 decode
 * little-endian integers through Read. MemoryImage copies from its buffer, while FileImage reads
 * an open descriptor with pread and closes it when destroyed.
 */
#include "platform/pe/image_source.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace launcher::pe {

Bytes ImageSource::Read(std::uint64_t offset, std::size_t count) const {
    if (count > kMaxImageRead)
        throw FormatError("a read of " + std::to_string(count) + " bytes is above the limit");
    // The test is written as count > Size() - offset so offset + count cannot overflow. With size
    // 100, offset 90 and count 20, 20 > 10 is refused.
    if (offset > Size() || count > Size() - offset)
        throw FormatError("a read at offset " + std::to_string(offset) + " passes the end");
    Bytes out(count);
    if (!ReadInto(offset, out))
        throw FormatError("the file cannot be read");
    return out;
}

std::uint16_t ImageSource::U16(std::uint64_t offset) const {
    const Bytes b = Read(offset, 2);
    // The bytes are little-endian: 0x34 followed by 0x12 give 0x1234.
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

std::uint32_t ImageSource::U32(std::uint64_t offset) const {
    const Bytes b = Read(offset, 4);
    return std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16) |
           (std::uint32_t{b[3]} << 24);
}

bool MemoryImage::ReadInto(std::uint64_t offset, std::span<std::uint8_t> out) const {
    // There is no bounds check here, because Read has already checked the range against Size().
    const auto from = bytes_.begin() + static_cast<std::ptrdiff_t>(offset);
    std::copy(from, from + static_cast<std::ptrdiff_t>(out.size()), out.begin());
    return true;
}

std::unique_ptr<FileImage> FileImage::Open(const std::filesystem::path& file) {
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer. Such a file is then refused
    // by the regular-file test.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return nullptr;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<FileImage>(
        new FileImage(fd, static_cast<std::uint64_t>(status.st_size)));
}

FileImage::~FileImage() {
    ::close(fd_);
}

bool FileImage::ReadInto(std::uint64_t offset, std::span<std::uint8_t> out) const {
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t got =
            ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;  // an error, or the file became shorter
        done += static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace launcher::pe
