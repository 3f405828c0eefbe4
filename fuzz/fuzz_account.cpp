// The account service's reply on arbitrary bytes: whatever comes back, the player gets at most
// one message and the launcher does not fail. The same bytes as typed input must sign and encode.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/account/registration.hpp"
#include "core/account/registration_reply.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace launcher::account;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto message = RegistrationReplyMessage(bytes);
    if (message.has_value() == bytes.empty()) __builtin_trap();
    const RegistrationInput input{std::string(bytes), std::string(bytes), "", "", 0};
    const std::string body = RegistrationBody(input, "0123456789abcdef0123456789abcdef");
    // Form encoding keeps every value one field: eight items and the signature.
    if (std::count(body.begin(), body.end(), '&') != 8) __builtin_trap();
    return 0;
}
