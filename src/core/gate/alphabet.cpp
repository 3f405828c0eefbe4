/*
 * Checks the 64 alphabet characters and builds the symbol table and the reverse table that
 * GateAlphabet's lookups read.
 */
#include "core/gate/alphabet.hpp"

#include "core/common/error.hpp"
#include "core/profile/profile.hpp"

namespace launcher::gate {

namespace {

bool Allowed(char c) {
    // Plain char may be signed, so bytes above 127 are negative and fail this test, as do space
    // and control characters.
    const bool printable = c > ' ' && c < 0x7F;
    const bool digit = c >= '0' && c <= '9';
    return printable && !digit && c != GateAlphabet::kPadChar && c != '#' && c != '!';
}

}  // namespace

GateAlphabet::GateAlphabet(std::string_view characters) {
    if (characters.size() != symbols_.size()) {
        throw SettingError("gate alphabet must have 64 characters, not " +
                           std::to_string(characters.size()));
    }
    // Every code starts as kUnknown and '=' maps to kPad before the loop, so a repeated character
    // is caught because its code is already mapped.
    reverse_.fill(kUnknown);
    reverse_[static_cast<unsigned char>(kPadChar)] = kPad;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const char c = characters[i];
        if (!Allowed(c)) {
            throw SettingError(std::string("gate alphabet must not contain '") + c +
                               "' (printable ASCII without digits, '=', '#', '!')");
        }
        const auto code = static_cast<unsigned char>(c);
        if (reverse_[code] != kUnknown) {
            throw SettingError(std::string("gate alphabet repeats '") + c + "'");
        }
        reverse_[code] = static_cast<std::uint8_t>(i);
        symbols_[i] = c;
    }
}

GateAlphabet LoadGateAlphabet(const profile::Profile& profile) {
    return GateAlphabet(profile.Require("gate", "alphabet"));
}

}  // namespace launcher::gate
