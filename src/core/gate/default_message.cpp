#include "core/gate/default_message.hpp"

namespace launcher::gate {

// Reads the 12-byte header at fixed little-endian offsets: Recog at 0, then Ident, Param, Tag and
// Series as 16-bit words at 4, 6, 8 and 10.
TDefaultMessage TDefaultMessage::Parse(ByteView bytes) {
    const ByteReader reader(bytes);
    TDefaultMessage message;
    message.Recog = reader.I32(0);
    message.Ident = reader.U16(4);
    message.Param = reader.U16(6);
    message.Tag = reader.U16(8);
    message.Series = reader.U16(10);
    return message;
}

// Uses the same offsets as Parse, so Parse(Serialize()) gives the message back.
std::array<std::uint8_t, TDefaultMessage::kSize> TDefaultMessage::Serialize() const {
    std::array<std::uint8_t, kSize> out{};
    ByteWriter writer(out);
    writer.I32(0, Recog);
    writer.U16(4, Ident);
    writer.U16(6, Param);
    writer.U16(8, Tag);
    writer.U16(10, Series);
    return out;
}

}  // namespace launcher::gate
