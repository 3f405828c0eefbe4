#pragma once
// Random access to a file's bytes, from memory or from disk, so the configuration reader works
// the same on a launcher file and on a buffer.

#include <cstdint>
#include <fstream>
#include <string>

#include "core/common/bytes.hpp"

namespace launcher::config {

class FileBytes {
  public:
    virtual ~FileBytes() = default;
    virtual std::int64_t Size() const = 0;
    // Exactly `count` bytes at `offset`; throws FormatError when they lie outside the file.
    virtual Bytes ReadAt(std::int64_t offset, std::size_t count) const = 0;

  protected:
    void RequireRange(std::int64_t offset, std::size_t count) const;
};

class MemoryFileBytes : public FileBytes {
  public:
    explicit MemoryFileBytes(ByteView data) : data_(data) {}
    std::int64_t Size() const override { return static_cast<std::int64_t>(data_.size()); }
    Bytes ReadAt(std::int64_t offset, std::size_t count) const override;

  private:
    ByteView data_;
};

class DiskFileBytes : public FileBytes {
  public:
    // Throws IoError when the file cannot be opened.
    explicit DiskFileBytes(const std::string& path);
    std::int64_t Size() const override { return size_; }
    // Throws IoError when the read fails inside the file.
    Bytes ReadAt(std::int64_t offset, std::size_t count) const override;

  private:
    std::string path_;
    mutable std::ifstream file_;
    std::int64_t size_ = 0;
};

}  // namespace launcher::config
