#pragma once
// The byte level of component streams: a bounds-checked cursor that knows value kinds, their
// lengths and payloads, and nothing of objects. A structure error throws StreamError, which
// never leaves the reader.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/common/bytes.hpp"
#include "core/skin/component.hpp"

namespace launcher::skin {

struct StreamError {
    std::string message;
};

class StreamCursor {
  public:
    explicit StreamCursor(ByteView data) : data_(data) {}

    std::uint8_t Peek();
    std::uint8_t U8(const char* what);
    std::string ShortText(const char* what);
    // One value of any kind; `depth` counts the nesting around it.
    Value ReadValue(int depth);
    // An integer value of kind vaInt8, vaInt16 or vaInt32 (positions and item indexes).
    Value ReadSmallInteger(const char* what);
    // Name and value, until the zero byte that ends them (consumed).
    void ReadProperties(std::vector<Property>& properties, int depth);
    [[noreturn]] void Fail(const std::string& message) const;
    void CheckDepth(int depth) const;
    // Counts one more value, item or object against kMaxNodes.
    void CountNode();

  private:
    ByteView Take(std::size_t count, const char* what);
    std::uint64_t Le(std::size_t count, const char* what);
    // A 32-bit length that must not pass the end (each unit `unit` bytes).
    std::size_t Length(std::size_t unit, const char* what);
    void ReadPayload(Value& value, int depth);
    void ReadNumber(Value& value);
    void ReadReal(Value& value);
    void ReadText(Value& value);
    void ReadList(Value& value, int depth);
    void ReadCollection(Value& value, int depth);

    ByteView data_;
    std::size_t offset_ = 0;
    std::int64_t nodes_ = 0;
};

}  // namespace launcher::skin
