// release make: publishes a client folder as a release manifest and its files, for launchers
// that fetch only the files and blocks that changed.
#include <charconv>
#include <iostream>
#include <limits>

#include "command.hpp"
#include "release_publish.hpp"
#include "signature_claims.hpp"

namespace launcherctl {
namespace {

namespace update = launcher::update;

// Returns `absent` when the option is not given. Otherwise from_chars must consume the whole text,
// and the value must lie between minimum and maximum. "12k" stops at 'k', "-1" with minimum 0
// falls below the range, and a number past int64 reports out of range; each of these throws
// UsageError. An option given without a value is empty text and fails too.
std::int64_t WholeOption(const Args& args, const std::string& name, std::int64_t absent,
                         std::int64_t minimum, std::int64_t maximum) {
    const auto text = args.Option(name);
    if (!text)
        return absent;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (error != std::errc() || end != text->data() + text->size() || value < minimum ||
        value > maximum)
        throw UsageError("--" + name + " takes a whole number from " + std::to_string(minimum) +
                         " to " + std::to_string(maximum));
    return value;
}

int RunReleaseMake(const Args& args) {
    ReleaseInput input;
    input.client = args.Positional(0, "CLIENT_DIR");
    input.out = args.Positional(1, "OUT_DIR");
    input.version = args.RequireOption("version");
    RequireReleaseFolders(input);
    // Set only when --release is given, so otherwise PublishRelease picks the number; the lower
    // bound of 0 keeps the cast to uint64 from changing the value.
    if (args.Option("release"))
        input.release = static_cast<std::uint64_t>(
            WholeOption(args, "release", 0, 0, std::numeric_limits<std::int64_t>::max()));
    // A missing block size falls back to the default; a given one must lie between the minimum and
    // maximum block sizes.
    input.block_size = WholeOption(args, "block-size", update::kDefaultBlockSize,
                                   update::kMinBlockSize, update::kMaxBlockSize);
    input.mirrors = MirrorOptions(args);
    const auto key_path = args.Option("key");
    // The key and its password are loaded before PublishRelease runs, so a key that cannot be
    // loaded stops the command before publishing.
    const auto key = key_path ? std::optional(LoadSecretKey(args, *key_path)) : std::nullopt;
    const SigningTerms terms = ReadSigningTerms(args, NowSeconds());
    // A null key publishes an unsigned manifest; the stream here is standard output, while
    // packages publish passes standard error.
    PublishRelease(input, key ? &*key : nullptr, terms, std::cout);
    return 0;
}

const bool registered = RegisterCommand(
    {"release make",
     "CLIENT_DIR OUT_DIR --version VERSION [--release N] [--block-size BYTES] "
     "[--mirror URL[=PRIORITY]]... [--key NAME.key [--password-file FILE] [--expires DATE|DAYS]]",
     "Publishes the client folder for launchers that fetch only what changed: OUT_DIR gets "
     "mod_tarn_manifest.json (every file's size and sha256, and the sha256 of each block) and "
     "the files under mod_tarn_files/. Upload OUT_DIR's content to the mod information's "
     "winURL. Files unchanged since the last run over the same OUT_DIR are not read again.",
     {{"CLIENT_DIR", "the game client as players should have it"},
      {"OUT_DIR", "the publication folder (made when missing)"},
      {"--version VERSION", "the client version launchers compare with their copy"},
      {"--release N",
       "the manifest's release (default: the previous one, plus one when "
       "anything changed; 1 for the first)"},
      {"--block-size BYTES", "bytes per block (default 1048576)"},
      MirrorOptionHelp(),
      {"--key NAME.key", "sign the manifest with this secret key"},
      {"--password-file FILE", "read the key's password from FILE instead of the terminal"},
      ExpiresOptionHelp()},
     RunReleaseMake});

}  // namespace
}  // namespace launcherctl
