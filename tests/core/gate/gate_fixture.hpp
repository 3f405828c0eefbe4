#pragma once
// A fixed gate alphabet for the tests: standard Base64 order with the ten digits replaced, so
// expected encodings can be derived from any Base64 implementation by translating characters.

#include <string>
#include <string_view>

#include "core/gate/alphabet.hpp"

namespace launcher::gate::testing {

inline constexpr std::string_view kBase64Order =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
inline constexpr std::string_view kTestOrder =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz()[]{}<>?@+/";

inline const GateAlphabet& TestAlphabet() {
    static const GateAlphabet alphabet{kTestOrder};
    return alphabet;
}

// Base64 text written in the test alphabet ('=' stays).
inline std::string FromBase64Order(std::string_view base64) {
    std::string out(base64);
    for (char& c : out) {
        const auto at = kBase64Order.find(c);
        if (at != std::string_view::npos)
            c = kTestOrder[at];
    }
    return out;
}

}  // namespace launcher::gate::testing
