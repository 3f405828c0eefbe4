// The launcher's gate session on arbitrary bytes: the first bytes steer how the rest is split
// into reads, so token frames and message frames arrive cut at any point.
#include <cstdint>
#include <string_view>

#include "core/gate/gate_session.hpp"
#include "core/gate/handshake.hpp"
#include "core/profile/profile.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace launcher::gate;
    static const HandshakeKeys keys = LoadHandshakeKeys(launcher::profile::Profile::Embedded());
    if (size == 0) return 0;
    GateSession session(keys);
    const std::size_t piece = 1 + data[0] % 16;
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    while (!rest.empty()) {
        const std::size_t n = rest.size() < piece ? rest.size() : piece;
        session.Feed(rest.substr(0, n));
        rest.remove_prefix(n);
        if (data[0] & 0x80) session.Restart();
    }
    return 0;
}
