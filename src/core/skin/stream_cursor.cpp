/*
 * Reads the values of a binary component stream by moving one offset through a byte view. Every
 * read goes through Take, which fails before passing the end, and every failure throws StreamError
 * with the offset added. ReadValue reads a kind byte and dispatches through ReadPayload to the
 * number, real, text, list or collection readers. Those readers recurse through ReadValue with a
 * growing depth, and CheckDepth and CountNode stop deep or oversized input with an error instead
 * of exhausting the stack or memory. Lists, sets, property lists and collections each end at a
 * zero byte.
 */
#include "core/skin/stream_cursor.hpp"

#include "core/skin/float80.hpp"

namespace launcher::skin {

namespace {

// ReadValue rejects any kind byte above vaDouble's value.
constexpr std::uint8_t kLastKind = static_cast<std::uint8_t>(ValueKind::vaDouble);

}  // namespace

void StreamCursor::Fail(const std::string& message) const {
    throw StreamError{message + " at offset " + std::to_string(offset_)};
}

void StreamCursor::CheckDepth(int depth) const {
    if (depth > kMaxNesting)
        Fail("objects and values nest deeper than " + std::to_string(kMaxNesting) + " levels");
}

void StreamCursor::CountNode() {
    if (++nodes_ > kMaxNodes)
        Fail("more than " + std::to_string(kMaxNodes) + " values and objects");
}

// Written as count > size - offset so a huge count cannot overflow; offset_ never passes the data
// size, so the subtraction cannot wrap.
ByteView StreamCursor::Take(std::size_t count, const char* what) {
    if (count > data_.size() - offset_)
        Fail(std::string("data ends early in ") + what);
    const ByteView bytes = data_.subspan(offset_, count);
    offset_ += count;
    return bytes;
}

std::uint8_t StreamCursor::Peek() {
    if (offset_ >= data_.size())
        Fail("data ends early");
    return data_[offset_];
}

std::uint8_t StreamCursor::U8(const char* what) {
    return Take(1, what)[0];
}

// Builds a little-endian number from the last byte down: bytes 34 12 give 0x1234. Callers cast the
// result to the signed width they need.
std::uint64_t StreamCursor::Le(std::size_t count, const char* what) {
    const ByteView bytes = Take(count, what);
    std::uint64_t value = 0;
    for (std::size_t i = count; i-- > 0;)
        value = (value << 8) | bytes[i];
    return value;
}

// Checks the claimed length against the bytes left before anything is allocated. Example: with 10
// bytes left, a wide string (unit 2) may claim at most 5 units. Dividing avoids overflowing count
// * unit.
std::size_t StreamCursor::Length(std::size_t unit, const char* what) {
    const std::uint64_t count = Le(4, what);
    if (count > (data_.size() - offset_) / unit)
        Fail(std::string("length ") + std::to_string(count) + " of " + what + " passes the end");
    return static_cast<std::size_t>(count);
}

// One length byte and then that many bytes, so at most 255.
std::string StreamCursor::ShortText(const char* what) {
    const std::uint8_t length = U8(what);
    return ToString(Take(length, what));
}

Value StreamCursor::ReadValue(int depth) {
    CheckDepth(depth);
    CountNode();
    Value value;
    const std::uint8_t kind = U8("value kind");
    if (kind > kLastKind)
        Fail("unknown value kind " + std::to_string(kind));
    value.kind = static_cast<ValueKind>(kind);
    ReadPayload(value, depth);
    return value;
}

// Peeks so the kind byte stays for ReadValue; depth 0 is passed because an index holds no nesting,
// and it still counts as a node.
Value StreamCursor::ReadSmallInteger(const char* what) {
    const std::uint8_t kind = Peek();
    if (kind < static_cast<std::uint8_t>(ValueKind::vaInt8) ||
        kind > static_cast<std::uint8_t>(ValueKind::vaInt32))
        Fail(std::string(what) + " is not an integer");
    return ReadValue(0);
}

// A zero byte where a name's length would be ends the list, so property names are never empty; the
// terminator is skipped after the loop.
void StreamCursor::ReadProperties(std::vector<Property>& properties, int depth) {
    while (Peek() != 0) {
        Property property;
        property.name = ShortText("property name");
        property.value = ReadValue(depth + 1);
        properties.push_back(std::move(property));
    }
    ++offset_;
}

void StreamCursor::ReadPayload(Value& value, int depth) {
    switch (value.kind) {
        case ValueKind::vaNull:
        case ValueKind::vaFalse:
        case ValueKind::vaTrue:
        case ValueKind::vaNil:
            return;
        case ValueKind::vaList:
            return ReadList(value, depth);
        case ValueKind::vaCollection:
            return ReadCollection(value, depth);
        case ValueKind::vaIdent:
            value.text = ShortText("identifier");
            return;
        case ValueKind::vaSet:
            // A set is a run of short strings ended by an empty one, so a member can never be
            // empty.
            for (std::string member = ShortText("set"); !member.empty(); member = ShortText("set"))
                value.members.push_back(std::move(member));
            return;
        case ValueKind::vaBinary: {
            const ByteView bytes = Take(Length(1, "binary data"), "binary data");
            value.binary.assign(bytes.begin(), bytes.end());
            return;
        }
        case ValueKind::vaString:
        case ValueKind::vaLString:
        case ValueKind::vaWString:
        case ValueKind::vaUTF8String:
            return ReadText(value);
        default:
            return ReadNumber(value);
    }
}

void StreamCursor::ReadNumber(Value& value) {
    switch (value.kind) {
        case ValueKind::vaInt8:
            // Each cast reads the bytes as signed, so FF as vaInt8 gives -1. vaCurrency is stored
            // as its raw 64-bit integer.
            value.integer = static_cast<std::int8_t>(Le(1, "integer"));
            return;
        case ValueKind::vaInt16:
            value.integer = static_cast<std::int16_t>(Le(2, "integer"));
            return;
        case ValueKind::vaInt32:
            value.integer = static_cast<std::int32_t>(Le(4, "integer"));
            return;
        case ValueKind::vaInt64:
        case ValueKind::vaCurrency:
            value.integer = static_cast<std::int64_t>(Le(8, "integer"));
            return;
        default:
            return ReadReal(value);
    }
}

// Keeps the stored bytes next to the value DecodeReal makes from them.
void StreamCursor::ReadReal(Value& value) {
    const std::size_t size = RealSize(value.kind);
    const ByteView stored = Take(size, "floating-point value");
    value.real_bytes.assign(stored.begin(), stored.end());
    value.real = DecodeReal(value.kind, value.real_bytes);
}

void StreamCursor::ReadText(Value& value) {
    if (value.kind == ValueKind::vaString) {
        value.text = ShortText("string");
    } else if (value.kind == ValueKind::vaWString) {
        const std::size_t units = Length(2, "wide string");
        const ByteView bytes = Take(units * 2, "wide string");
        value.wide.resize(units);
        // Each UTF-16 unit is stored low byte first.
        for (std::size_t i = 0; i < units; ++i)
            value.wide[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    } else {  // vaLString, vaUTF8String
        value.text = ToString(Take(Length(1, "long string"), "long string"));
    }
}

void StreamCursor::ReadList(Value& value, int depth) {
    while (Peek() != 0)
        value.list.push_back(ReadValue(depth + 1));
    ++offset_;
}

// Each item counts as a node. An item may start with an integer index before its vaList marker,
// and one that has neither fails.
void StreamCursor::ReadCollection(Value& value, int depth) {
    while (Peek() != 0) {
        CountNode();
        CollectionItem item;
        if (Peek() != static_cast<std::uint8_t>(ValueKind::vaList)) {
            const Value index = ReadSmallInteger("collection item index");
            item.index = index.integer;
            item.index_kind = index.kind;
        }
        if (U8("collection item") != static_cast<std::uint8_t>(ValueKind::vaList))
            Fail("collection item does not start with a list");
        ReadProperties(item.properties, depth + 1);
        value.items.push_back(std::move(item));
    }
    ++offset_;
}

}  // namespace launcher::skin
