// gate decode-header / encode-header: the 44-character header of a gate message, under the
// profile's default coder password or a server's enciphered key.
#include <charconv>
#include <cstdint>
#include <iostream>
#include <limits>
#include <nlohmann/json.hpp>

#include "command.hpp"
#include "core/gate/coder_key.hpp"
#include "core/gate/frame.hpp"

namespace launcherctl {
namespace {

using launcher::gate::TDefaultMessage;
using launcher::gate::TMessageCoder;

// The profile's coder, switched to the server key of --key when one is given.
TMessageCoder CoderFor(const Args& args) {
    // Without --key the profile's default coder is returned as created.
    const auto& profile = args.Profile();
    TMessageCoder coder = launcher::gate::CreateDefaultCoder(profile);
    if (const auto key = args.Option("key")) {
        // A given but empty --key is a usage error instead of silently keeping the default coder.
        if (key->empty())
            throw UsageError("--key needs the enciphered server key");
        // The enciphered key is opened with the profile's [blowfish] key_text_password and read in
        // the profile's ANSI code page.
        launcher::gate::SetCoderKey(coder, *key, profile.Require("blowfish", "key_text_password"),
                                    profile.AnsiCodepage());
    }
    return coder;
}

// Parses into a 64-bit integer first and then checks Number's range, so out-of-range values are
// reported instead of wrapping: --ident 70000 fails for a 16-bit field, and "12x" fails because
// parsing stops before the end.
template <typename Number>
Number NumberOption(const Args& args, const std::string& name, bool required) {
    const auto text = args.Option(name);
    if (!text) {
        if (required)
            throw UsageError("missing --" + name);
        // An absent optional option counts as 0, the default the help text names.
        return 0;
    }
    std::int64_t value = 0;
    const char* end = text->data() + text->size();
    const auto [stop, error] = std::from_chars(text->data(), end, value);
    // Empty text, a parse error, trailing characters, or a value outside Number's limits all give
    // the same usage message with the allowed range.
    if (text->empty() || error != std::errc() || stop != end ||
        value < std::numeric_limits<Number>::min() || value > std::numeric_limits<Number>::max()) {
        throw UsageError("--" + name + " must be an integer from " +
                         std::to_string(std::numeric_limits<Number>::min()) + " to " +
                         std::to_string(std::numeric_limits<Number>::max()) + ", not '" + *text +
                         "'");
    }
    return static_cast<Number>(value);
}

int DecodeHeader(const Args& args) {
    const std::string header = args.Positional(0, "HEADER");
    // The length is checked before decoding, so a short or long header fails as a usage error
    // rather than inside the coder.
    if (header.size() != launcher::gate::kGateHeaderLength) {
        throw UsageError("HEADER must be 44 characters, not " + std::to_string(header.size()));
    }
    const TDefaultMessage message = CoderFor(args).DecodeMessage(header);
    // ordered_json keeps the fields in header order: Recog, Ident, Param, Tag, Series.
    const nlohmann::ordered_json out = {{"Recog", message.Recog},
                                        {"Ident", message.Ident},
                                        {"Param", message.Param},
                                        {"Tag", message.Tag},
                                        {"Series", message.Series}};
    std::cout << out.dump() << '\n';
    return 0;
}

int EncodeHeader(const Args& args) {
    TDefaultMessage message;
    // Recog is read as a signed 32-bit value and the others as unsigned 16-bit; only Recog and
    // Ident are required.
    message.Recog = NumberOption<std::int32_t>(args, "recog", true);
    message.Ident = NumberOption<std::uint16_t>(args, "ident", true);
    message.Param = NumberOption<std::uint16_t>(args, "param", false);
    message.Tag = NumberOption<std::uint16_t>(args, "tag", false);
    message.Series = NumberOption<std::uint16_t>(args, "series", false);
    std::cout << CoderFor(args).EncodeMessage(message) << '\n';
    return 0;
}

// Shared by both gate commands so their --key help reads the same.
const OptionHelp kKeyOption{"--key ENCIPHERED_KEY",
                            "a server's enciphered key (default: the profile's coder password)"};

// One statement each: chained with &&, GCC warns about the temporaries of the commands
// it would skip.
const bool registered = [] {
    RegisterCommand({"gate decode-header",
                     "HEADER [--key ENCIPHERED_KEY]",
                     "Prints the fields of a gate message's 44-character header.",
                     {{"HEADER", "the header as it travels"}, kKeyOption},
                     DecodeHeader});
    RegisterCommand({"gate encode-header",
                     "--recog N --ident N [--param N --tag N --series N] [--key ENCIPHERED_KEY]",
                     "Prints the 44-character header of a gate message with these fields.",
                     {{"--recog N", "the recognition number (32-bit)"},
                      {"--ident N", "the message number (16-bit)"},
                      {"--param N", "the parameter (16-bit, default 0)"},
                      {"--tag N", "the tag (16-bit, default 0)"},
                      {"--series N", "the series (16-bit, default 0)"},
                      kKeyOption},
                     EncodeHeader});
    return true;
}();

}  // namespace
}  // namespace launcherctl
