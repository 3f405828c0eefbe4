/*
 * Packs the operator's public keys into a block and reads them back from a packed launcher. The
 * block is the fixed magic line followed by one base64 key per line, enciphered twice: with
 * password_2 inside and password_1 outside. Reading finds where the record starts from the end of
 * the file, takes the bytes between the end of the skin and that start, and undoes the two layers
 * in reverse order before parsing each line as a key.
 */
#include "core/trust/release_keys.hpp"

#include "core/config/blowfish.hpp"

namespace launcher::trust {

namespace {

constexpr std::string_view kMagic = "launcher release keys\n";
// Bounds the bytes read and deciphered, so a corrupt skin offset cannot make the reader decipher a
// large part of the file.
constexpr std::int64_t kMaxBlockSize = 4096;

}  // namespace

Bytes BuildReleaseKeysBlock(std::span<const PublicKey> keys, const config::ConfigKeys& cipher) {
    if (keys.empty())
        return {};
    if (keys.size() > kMaxReleaseKeys)
        throw FormatError("a launcher carries at most two release keys");
    std::string text(kMagic);
    for (const PublicKey& key : keys) text += PublicKeyBase64(key) + "\n";
    // An IV drawn from the content: the same keys pack to the same bytes, as the rest of a
    // packed launcher does.
    return config::EncryptStreamForContent(
        config::EncryptStreamForContent(ToBytes(text), cipher.password_2), cipher.password_1);
}

std::vector<PublicKey> ReadReleaseKeys(const config::FileBytes& file,
                                       const config::ConfigKeys& cipher) {
    const config::TExecutableStructure record = config::ReadExecutableStructure(file, cipher);
    // The record sits just before the tail, so its offset is the file size minus the tail, the
    // enciphered record and the trailer.
    const std::int64_t record_offset =
        file.Size() - config::FindConfigTail(file) -
        static_cast<std::int64_t>(config::kEncipheredRecordSize + config::kTrailerSize);
    const std::int64_t start = std::int64_t{record.SkinOffset} + record.SkinSize;
    if (start == record_offset)
        return {};
    if (record.SkinOffset < 0 || record.SkinSize < 0 || start > record_offset ||
        record_offset - start > kMaxBlockSize)
        throw FormatError("the area between the skin and the record is no release-key block");
    const Bytes block = file.ReadAt(start, static_cast<std::size_t>(record_offset - start));
    const std::string text = ToString(
        config::DecryptStream(config::DecryptStream(block, cipher.password_1), cipher.password_2));
    if (!text.starts_with(kMagic))
        throw FormatError("the release-key block is damaged");
    std::vector<PublicKey> keys;
    // Each key line must end with a newline; a final fragment without one counts as damage, not as
    // a last key.
    for (std::size_t at = kMagic.size(); at < text.size();) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            throw FormatError("the release-key block is damaged");
        keys.push_back(ParsePublicKey(std::string_view(text).substr(at, end - at)));
        at = end + 1;
    }
    if (keys.empty() || keys.size() > kMaxReleaseKeys)
        throw FormatError("the release-key block holds " + std::to_string(keys.size()) + " keys");
    return keys;
}

}  // namespace launcher::trust
