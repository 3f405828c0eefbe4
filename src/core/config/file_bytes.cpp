/*
 * Bounds-checked random reads of a file held in memory or opened on disk, both going through
 * RequireRange before touching data.
 */
#include "core/config/file_bytes.hpp"

#include <cerrno>
#include <cstring>

#include "core/common/error.hpp"

namespace launcher::config {

void FileBytes::RequireRange(std::int64_t offset, std::size_t count) const {
    // Compares count with the bytes left after offset so the sum cannot overflow; an out-of-range
    // read is a FormatError, not an IoError.
    if (offset < 0 || offset > Size() || static_cast<std::int64_t>(count) > Size() - offset) {
        throw FormatError("read of " + std::to_string(count) + " bytes at offset " +
                          std::to_string(offset) + " lies outside the file (" +
                          std::to_string(Size()) + " bytes)");
    }
}

Bytes MemoryFileBytes::ReadAt(std::int64_t offset, std::size_t count) const {
    RequireRange(offset, count);
    const ByteView part = data_.subspan(static_cast<std::size_t>(offset), count);
    return Bytes(part.begin(), part.end());
}

DiskFileBytes::DiskFileBytes(const std::string& path)
    : path_(path), file_(path, std::ios::binary | std::ios::ate) {
    if (!file_)
        throw IoError("cannot open " + path + ": " + std::strerror(errno));
    size_ = static_cast<std::int64_t>(file_.tellg());
    if (size_ < 0)
        throw IoError("cannot read " + path);
}

Bytes DiskFileBytes::ReadAt(std::int64_t offset, std::size_t count) const {
    RequireRange(offset, count);
    Bytes out(count);
    // Clears eof or fail state left by an earlier read; otherwise seekg and read would do nothing.
    file_.clear();
    file_.seekg(offset);
    file_.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(count));
    if (!file_ || static_cast<std::size_t>(file_.gcount()) != count) {
        throw IoError("cannot read " + path_);
    }
    return out;
}

}  // namespace launcher::config
