// The object level of the reader: prefixes, names, properties and children. Values are the
// cursor's business.
#include "core/skin/component_stream.hpp"
#include "core/skin/stream_cursor.hpp"

namespace launcher::skin {

namespace {

// A first byte whose top nibble is all ones marks a prefix; its low nibble carries the flags.
constexpr std::uint8_t kPrefixMark = 0xF0;

// Prefix, class and name: an object is kept once these are read.
Object ReadObjectHeader(StreamCursor& cursor) {
    cursor.CountNode();
    Object object;
    // An unprefixed class name's length byte is below 0xF0, because the writer refuses longer
    // names without a prefix, so the two cannot be confused.
    if ((cursor.Peek() & kPrefixMark) == kPrefixMark) {
        // Set even when the low nibble is zero, so a bare 0xF0 is written back.
        object.prefixed = true;
        object.flags = cursor.U8("prefix") & 0x0F;
        if (object.flags & kFlagChildPos) {
            const Value position = cursor.ReadSmallInteger("child position");
            object.child_pos = position.integer;
            object.child_pos_kind = position.kind;
        }
    }
    object.class_name = cursor.ShortText("class name");
    object.name = cursor.ShortText("object name");
    return object;
}

void ReadObjectBody(StreamCursor& cursor, Object& object, int depth) {
    cursor.ReadProperties(object.properties, depth);
    // A zero byte ends the children; any other byte begins a child's header, and the child's depth
    // is checked before it is read.
    while (cursor.Peek() != 0) {
        cursor.CheckDepth(depth + 1);
        object.children.push_back(ReadObjectHeader(cursor));
        ReadObjectBody(cursor, object.children.back(), depth + 1);
    }
    cursor.U8("end of children");
}

}  // namespace

ReadResult ReadComponentStream(ByteView data) {
    ReadResult result;
    StreamCursor cursor(data);
    try {
        static constexpr std::uint8_t kSignature[] = {'T', 'P', 'F', '0'};
        for (const std::uint8_t expected : kSignature) {
            if (cursor.U8("signature") != expected)
                cursor.Fail("the signature is not TPF0");
        }
        // The root is assigned before its body is read, so an error thrown inside keeps everything
        // read until then.
        result.root = ReadObjectHeader(cursor);
        ReadObjectBody(cursor, result.root, 0);
    } catch (const StreamError& error) {
        result.error = error.message;
    }
    return result;
}

}  // namespace launcher::skin
