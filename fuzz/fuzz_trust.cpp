// Feeds arbitrary bytes as a .minisig file (against a fixed document and key), a trusted
// comment, a public key and an unencrypted secret key: nothing malformed may verify, crash or
// read out of bounds, and the release policy accepts a document only when its signature
// verifies and its comment's claims read back as written.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/trust/minisign.hpp"
#include "core/trust/release_policy.hpp"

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
    const launcher::trust::ReleasePolicy policy({key}, nullptr, [] { return std::int64_t{0}; });
    const auto check = policy.CheckDocument(document, text, "mod.json");
    if (check.Accepted() && result.verdict != launcher::trust::Verdict::kValid)
        std::abort();
    const auto claims = launcher::trust::ParseTrustedComment(text);
    if (claims.Complete()) {
        const auto again =
            launcher::trust::ParseTrustedComment(launcher::trust::TrustedCommentText(claims, 0));
        if (again.release != claims.release || again.expires != claims.expires ||
            again.file != claims.file)
            std::abort();
    }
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
