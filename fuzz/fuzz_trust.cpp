// Feeds arbitrary bytes as a .minisig file (against a fixed document and key), a public key and
// an unencrypted secret key: nothing malformed may verify, crash or read out of bounds.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/trust/minisign.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    static const launcher::trust::PublicKey key =
        launcher::trust::ParsePublicKey("RWSOXOgl2bfJO7U6qZppoelsCvirwOcVZMvE9WYzRZAyyKz30XWyNZmB");
    const launcher::trust::PublicKey keys[] = {key};
    const auto document = launcher::ToBytes(
        "{\"modData\":{\"srvlist\":\"http://127.0.0.1/list.json\"}}\n");
    const auto result = launcher::trust::VerifySignature(document, text, keys);
    // Only the two corpus signatures verify; a mutation that still does would be a forgery.
    if (result.verdict == launcher::trust::Verdict::kValid && result.trusted_comment != "release 1")
        std::abort();
    try {
        launcher::trust::ParsePublicKey(text);
    } catch (const launcher::FormatError&) {
    }
    try {
        // An encrypted key would spend the scrypt cost the input names.
        if (!launcher::trust::SecretKeyFileIsEncrypted(text))
            launcher::trust::ParseSecretKey(text, [] { return std::string(); });
    } catch (const launcher::FormatError&) {
    } catch (const launcher::CipherError&) {
    }
    return 0;
}
