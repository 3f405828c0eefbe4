/*
 * Serializes an Object tree into a TPF0 component stream. It writes the signature, then the root
 * object recursively: an optional prefix, class and object names, a zero-terminated property list
 * and zero-terminated children. StreamWriter appends everything to one byte buffer. Value sends
 * integers to Integer and other kinds to Payload, which splits into floating, text and container
 * cases. A tree whose bytes would read back as something else throws FormatError while writing,
 * and the partial buffer is never returned.
 */
#include "core/skin/component_stream.hpp"
#include "core/skin/float80.hpp"

namespace launcher::skin {

namespace {

class StreamWriter {
  public:
    Bytes Finish() { return std::move(out_); }

    void U8(std::uint8_t byte) { out_.push_back(byte); }
    // Little-endian: byte i takes bits 8i to 8i+7, so 0x1234 with count 2 writes 34 12.
    void Le(std::uint64_t v, int count) {
        for (int i = 0; i < count; ++i)
            out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void Raw(std::string_view bytes) { out_.insert(out_.end(), bytes.begin(), bytes.end()); }
    // One length byte, then the raw bytes; 256 bytes or more cannot be counted in it.
    void ShortText(std::string_view text) {
        if (text.size() > 255)
            throw FormatError("a short text of " + std::to_string(text.size()) +
                              " bytes does not fit its length byte");
        U8(static_cast<std::uint8_t>(text.size()));
        Raw(text);
    }
    // A 32-bit little-endian count, used for vaBinary, vaLString, vaUTF8String and, in units,
    // vaWString.
    void Length(std::size_t length) {
        if (length > UINT32_MAX)
            throw FormatError("a value of " + std::to_string(length) + " bytes is too long");
        Le(length, 4);
    }

    void Integer(ValueKind kind, std::int64_t v) {
        const int size = kind == ValueKind::vaInt8    ? 1
                         : kind == ValueKind::vaInt16 ? 2
                         : kind == ValueKind::vaInt32 ? 4
                                                      : 8;
        // Refuses a kind narrower than the value needs, such as 300 as vaInt8; a wider kind is
        // kept so the stored width survives. Eight-byte kinds are not checked.
        if (size < 8 && SmallestIntegerKind(v) > kind)
            throw FormatError("integer " + std::to_string(v) + " does not fit its kind");
        U8(static_cast<std::uint8_t>(kind));
        // The value is truncated to its width in two's complement, so -1 as vaInt16 writes FF FF.
        Le(static_cast<std::uint64_t>(v), size);
    }

    // Positions and item indexes: the readers take vaInt8 to vaInt32 only.
    void SmallInteger(ValueKind kind, std::int64_t v) {
        // Relies on vaInt8, vaInt16 and vaInt32 being the consecutive values 2 to 4.
        if (kind < ValueKind::vaInt8 || kind > ValueKind::vaInt32)
            throw FormatError("a position or item index must be of kind vaInt8 to vaInt32");
        Integer(kind, v);
    }

    void Properties(const std::vector<Property>& properties) {
        for (const Property& property : properties) {
            // A zero length byte is the end marker of a property list, so an empty name would cut
            // the list short.
            if (property.name.empty())
                throw FormatError("an empty property name would end the properties");
            ShortText(property.name);
            Value(property.value);
        }
        U8(0);
    }

    void Value(const skin::Value& value) {
        // Integers take their own path because Integer writes the kind byte itself.
        if (value.IsInteger())
            return Integer(value.kind, value.integer);
        U8(static_cast<std::uint8_t>(value.kind));
        Payload(value);
    }

    void Object(const skin::Object& object, bool child) {
        // A prefix is written when there are flags or when one was read, so a flagless 0xF0
        // round-trips.
        if (object.flags != 0 || object.prefixed) {
            U8(static_cast<std::uint8_t>(0xF0 | (object.flags & 0x0F)));
            if (object.flags & kFlagChildPos)
                SmallInteger(object.child_pos_kind, object.child_pos);
        } else if (object.class_name.size() >= 0xF0) {
            // Its length byte would read as a prefix.
            throw FormatError("a class name of 240 bytes or more needs a prefix");
        } else if (object.class_name.empty() && child) {
            throw FormatError("an empty class name would end the children");
        }
        ShortText(object.class_name);
        ShortText(object.name);
        Properties(object.properties);
        for (const skin::Object& each : object.children)
            Object(each, true);
        U8(0);
    }

  private:
    void Payload(const skin::Value& value);
    void Texts(const skin::Value& value);
    void Containers(const skin::Value& value);

    Bytes out_;
};

void StreamWriter::Payload(const skin::Value& value) {
    switch (value.kind) {
        case ValueKind::vaExtended:
        case ValueKind::vaSingle:
        case ValueKind::vaDate:
        case ValueKind::vaDouble: {
            // Stored bytes win only when their count matches the kind's size, for example 4 for
            // vaSingle; otherwise `real` is encoded afresh.
            const Bytes bytes = value.real_bytes.size() == RealSize(value.kind)
                                    ? value.real_bytes
                                    : EncodeReal(value.kind, value.real);
            out_.insert(out_.end(), bytes.begin(), bytes.end());
            return;
        }
        case ValueKind::vaCurrency:
            // All 8 bytes of `integer` are written, with no range check.
            return Le(static_cast<std::uint64_t>(value.integer), 8);
        case ValueKind::vaIdent:
            return ShortText(value.text);
        case ValueKind::vaBinary:
            Length(value.binary.size());
            out_.insert(out_.end(), value.binary.begin(), value.binary.end());
            return;
        default:
            if (value.IsString())
                return Texts(value);
            return Containers(value);
    }
}

void StreamWriter::Texts(const skin::Value& value) {
    // vaString has a one-byte length; vaLString and vaUTF8String fall through to the 32-bit length
    // below.
    if (value.kind == ValueKind::vaString)
        return ShortText(value.text);
    if (value.kind == ValueKind::vaWString) {
        // The length counts UTF-16 units, not bytes: 3 units write a length of 3 followed by 6
        // bytes.
        Length(value.wide.size());
        for (const char16_t unit : value.wide)
            Le(unit, 2);
        return;
    }
    Length(value.text.size());
    Raw(value.text);
}

void StreamWriter::Containers(const skin::Value& value) {
    switch (value.kind) {
        case ValueKind::vaList:
            for (const skin::Value& element : value.list)
                Value(element);
            return U8(0);
        case ValueKind::vaSet:
            for (const std::string& member : value.members) {
                if (member.empty())
                    throw FormatError("a set member is empty");
                ShortText(member);
            }
            return U8(0);
        case ValueKind::vaCollection:
            for (const CollectionItem& item : value.items) {
                // An index, when present, comes before the vaList byte that opens each item;
                // without one, the item starts with vaList.
                if (item.index)
                    SmallInteger(item.index_kind, *item.index);
                U8(static_cast<std::uint8_t>(ValueKind::vaList));
                Properties(item.properties);
            }
            return U8(0);
        default:  // vaNull, vaFalse, vaTrue, vaNil carry nothing
            return;
    }
}

}  // namespace

Bytes WriteComponentStream(const Object& root) {
    StreamWriter writer;
    // The signature comes first; the root is passed as not a child, so its class name may be
    // empty.
    writer.Raw("TPF0");
    writer.Object(root, false);
    return writer.Finish();
}

}  // namespace launcher::skin
