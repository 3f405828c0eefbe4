#pragma once
// The gate alphabet: 64 characters that stand for the 6-bit values 0..63 of the gate's text
// encoding, in the operator's order (it must match the gate). '=' is the pad.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace launcher::profile {
class Profile;
}

namespace launcher::gate {

class GateAlphabet {
  public:
    static constexpr std::uint8_t kPad = 64;
    static constexpr std::uint8_t kUnknown = 0xFF;
    static constexpr char kPadChar = '=';

    // Throws SettingError unless the text is 64 distinct printable ASCII characters without
    // digits, '=', '#' or '!' (those would clash with the pad and the frame grammar).
    explicit GateAlphabet(std::string_view characters);

    char Symbol(std::uint8_t value) const { return symbols_[value & 63]; }
    // Reverse table over the 128 ASCII codes: 0..63 for alphabet characters, kPad for '=',
    // kUnknown for the rest. Bytes above 127 are outside the table and count as kUnknown.
    std::uint8_t Value(char c) const {
        const auto code = static_cast<unsigned char>(c);
        return code < reverse_.size() ? reverse_[code] : kUnknown;
    }
    std::string_view Characters() const { return {symbols_.data(), symbols_.size()}; }

  private:
    std::array<char, 64> symbols_{};
    std::array<std::uint8_t, 128> reverse_{};
};

// "[gate] alphabet" of the operator profile.
GateAlphabet LoadGateAlphabet(const profile::Profile& profile);

}  // namespace launcher::gate
