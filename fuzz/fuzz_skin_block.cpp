// The whole skin block on arbitrary bytes: decipher, the bounded inflate and the stream reader
// are the first code to see the bytes of an edited launcher file. The first byte picks the layer
// the rest enters at, so each layer gets input its predecessor would pass on: 0 the block as a
// launcher file holds it, 1 compressed data (enciphered here), 2 a component stream (deflated
// and enciphered here).
#include <cstdint>
#include <string>

#include "core/config/blowfish.hpp"
#include "core/profile/profile.hpp"
#include "core/skin/component_stream.hpp"
#include "core/skin/skin_block.hpp"

namespace {

using namespace launcher;

const std::string& Password() {
    static const std::string password =
        profile::Profile::Embedded().Require("blowfish", "skin_password");
    return password;
}

Bytes EnterAt(std::uint8_t layer, ByteView rest) {
    switch (layer % 3) {
    case 1:
        return config::EncryptStreamForContent(rest, Password());
    case 2:
        return config::EncryptStreamForContent(skin::DeflateZlib(rest), Password());
    default:
        return Bytes(rest.begin(), rest.end());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const ByteView rest(data + 1, size - 1);
    const Bytes block = EnterAt(data[0], rest);
    skin::ReadResult read;
    try {
        read = skin::ReadSkinBlock(block, Password());
    } catch (const CipherError&) {
        return 0;
    } catch (const FormatError&) {
        if (data[0] % 3 == 2)
            __builtin_trap();  // a stream we deflated ourselves always inflates
        return 0;
    }
    // What was read builds a block that reads back to the same objects.
    const Bytes stream = skin::WriteComponentStream(read.root);
    const skin::ReadResult again = skin::ReadSkinBlock(skin::BuildSkinBlock(read.root, Password()),
                                                       Password());
    if (again.error || skin::WriteComponentStream(again.root) != stream)
        __builtin_trap();
    // Through every layer the reader sees exactly the bytes the stream reader alone would.
    if (data[0] % 3 == 2 &&
        skin::WriteComponentStream(skin::ReadComponentStream(rest).root) != stream)
        __builtin_trap();
    return 0;
}
