/*
 * Gives byte buffers a reader and a writer that address fixed-size little-endian values by
 * explicit offset and turn any out-of-range access into FormatError instead of touching memory
 * past the span. Neither class owns its bytes or keeps a cursor: each holds a span, so the buffer
 * must outlive it, and callers name every offset themselves.
 */
#pragma once
// Byte buffers and bounds-checked little-endian access for fixed-layout records.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/error.hpp"

namespace launcher {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// Byte for byte in both directions; no text encoding is applied or checked.
inline Bytes ToBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }
inline std::string ToString(ByteView bytes) { return std::string(bytes.begin(), bytes.end()); }

// Reads fixed-size values at explicit offsets; any access past the end throws FormatError.
class ByteReader {
public:
    explicit ByteReader(ByteView data) : data_(data) {}

    std::size_t size() const { return data_.size(); }

    ByteView Slice(std::size_t offset, std::size_t count) const {
        Require(offset, count);
        return data_.subspan(offset, count);
    }
    std::uint8_t U8(std::size_t offset) const {
        Require(offset, 1);
        return data_[offset];
    }
    std::uint16_t U16(std::size_t offset) const {
        return static_cast<std::uint16_t>(Le(offset, 2));
    }
    std::uint32_t U32(std::size_t offset) const {
        return static_cast<std::uint32_t>(Le(offset, 4));
    }
    // The same four bytes read as two's complement: FF FF FF FF gives -1.
    std::int32_t I32(std::size_t offset) const { return static_cast<std::int32_t>(U32(offset)); }

private:
    void Require(std::size_t offset, std::size_t count) const {
        // Checking offset against the size first, then count against what is left, avoids the
        // overflow that offset + count could hit with huge values; offset equal to the size with
        // count 0 passes.
        if (offset > data_.size() || count > data_.size() - offset) {
            throw FormatError("read of " + std::to_string(count) + " bytes at offset " +
                              std::to_string(offset) + " passes the end (" +
                              std::to_string(data_.size()) + " bytes)");
        }
    }
    std::uint64_t Le(std::size_t offset, std::size_t count) const {
        Require(offset, count);
        std::uint64_t value = 0;
        // Bytes are folded in from the highest offset down, so the byte at `offset` ends up
        // lowest: bytes 34 12 read as 0x1234.
        for (std::size_t i = count; i-- > 0;) value = (value << 8) | data_[offset + i];
        return value;
    }

    ByteView data_;
};

// Writes fixed-size values at explicit offsets into a buffer of fixed size.
class ByteWriter {
public:
    explicit ByteWriter(std::span<std::uint8_t> data) : data_(data) {}

    void Put(std::size_t offset, ByteView bytes) {
        Require(offset, bytes.size());
        std::copy(bytes.begin(), bytes.end(), data_.begin() + static_cast<std::ptrdiff_t>(offset));
    }
    // A one-byte view of the local value, so a single byte goes through the same bounds check as
    // Put.
    void U8(std::size_t offset, std::uint8_t v) { Put(offset, ByteView(&v, 1)); }
    void U16(std::size_t offset, std::uint16_t v) { Le(offset, v, 2); }
    void U32(std::size_t offset, std::uint32_t v) { Le(offset, v, 4); }
    void I32(std::size_t offset, std::int32_t v) { U32(offset, static_cast<std::uint32_t>(v)); }

private:
    void Require(std::size_t offset, std::size_t count) const {
        if (offset > data_.size() || count > data_.size() - offset) {
            throw FormatError("write of " + std::to_string(count) + " bytes at offset " +
                              std::to_string(offset) + " passes the end");
        }
    }
    void Le(std::size_t offset, std::uint64_t v, std::size_t count) {
        Require(offset, count);
        // Byte i takes bits 8i to 8i+7, lowest first: 0x1234 with count 2 writes 34 then 12.
        for (std::size_t i = 0; i < count; ++i) data_[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }

    std::span<std::uint8_t> data_;
};

}  // namespace launcher
