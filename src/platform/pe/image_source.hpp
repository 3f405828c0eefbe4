#pragma once
// Random access to the bytes of a program image, in memory or in a file. The image readers ask
// only for the headers, tables and the one block they need, so a large file (an installer in
// the client folder) is never read whole.

#include <cstdint>
#include <filesystem>
#include <memory>

#include "core/common/bytes.hpp"

namespace launcher::pe {

// The largest single read; headers, section tables and version blocks are far smaller.
inline constexpr std::size_t kMaxImageRead = 4 * 1024 * 1024;

class ImageSource {
  public:
    virtual ~ImageSource() = default;
    virtual std::uint64_t Size() const = 0;
    // `count` bytes at `offset`. Throws FormatError when they pass the end, when `count` is
    // above kMaxImageRead or when the file cannot be read.
    Bytes Read(std::uint64_t offset, std::size_t count) const;
    std::uint16_t U16(std::uint64_t offset) const;
    std::uint32_t U32(std::uint64_t offset) const;

  private:
    // Fills `out` from `offset`; the range is checked already. False when the read fails.
    virtual bool ReadInto(std::uint64_t offset, std::span<std::uint8_t> out) const = 0;
};

class MemoryImage final : public ImageSource {
  public:
    explicit MemoryImage(ByteView bytes) : bytes_(bytes) {}
    std::uint64_t Size() const override { return bytes_.size(); }

  private:
    bool ReadInto(std::uint64_t offset, std::span<std::uint8_t> out) const override;
    ByteView bytes_;
};

class FileImage final : public ImageSource {
  public:
    // Nothing when the file cannot be opened or is no regular file (a FIFO or a device would
    // block or never end).
    static std::unique_ptr<FileImage> Open(const std::filesystem::path& file);
    ~FileImage() override;
    FileImage(const FileImage&) = delete;
    FileImage& operator=(const FileImage&) = delete;
    std::uint64_t Size() const override { return size_; }

  private:
    FileImage(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    bool ReadInto(std::uint64_t offset, std::span<std::uint8_t> out) const override;
    int fd_;
    std::uint64_t size_;
};

}  // namespace launcher::pe
