/*
 * Hashes files through OpenSSL's EVP interface in 64 KiB reads and gives the digest as lower-case
 * hex. TestNeed builds the update need test on it by checking cancellation, then existence, then
 * an optional MD5 code, in that order. FileNeedsUpdate is the same test with a cancel check that
 * always answers false.
 */
#include "core/update/file_digest.hpp"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <memory>

namespace launcher::update {

namespace {

// Lets unique_ptr free the context on every early return.
struct ContextDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

std::string Hex(const unsigned char* bytes, unsigned length) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (unsigned i = 0; i < length; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0x0F];
    }
    return text;
}

}  // namespace

std::optional<std::string> FileDigestHex(const std::filesystem::path& file, DigestKind kind,
                                         const std::function<bool()>& cancelled) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::unique_ptr<EVP_MD_CTX, ContextDeleter> context(EVP_MD_CTX_new());
    // Any kind other than kMd5 hashes with SHA-256.
    const EVP_MD* md = kind == DigestKind::kMd5 ? EVP_md5() : EVP_sha256();
    if (!context || EVP_DigestInit_ex(context.get(), md, nullptr) != 1)
        return std::nullopt;
    std::array<char, 1 << 16> buffer;
    // The read that reaches end of file sets failbit as well as eofbit and ends the loop, but its
    // partial gcount is still hashed; only bad() marks a read error.
    while (in) {
        if (cancelled && cancelled())
            return std::nullopt;
        in.read(buffer.data(), buffer.size());
        if (in.gcount() > 0)
            EVP_DigestUpdate(context.get(), buffer.data(), static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad())
        return std::nullopt;
    // EVP_MAX_MD_SIZE fits any digest; length comes back as 16 for MD5 and 32 for SHA-256, giving
    // 32 or 64 hex characters.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1)
        return std::nullopt;
    return Hex(digest, length);
}

// The four-iterator std::equal makes different lengths compare false; "AB12" and "ab12" compare
// equal.
bool SameDigest(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

NeedAnswer TestNeed(const std::filesystem::path& file, std::string_view code,
                    const std::function<bool()>& cancelled) {
    if (cancelled())
        return NeedAnswer::kCancelled;
    std::error_code error;
    if (!std::filesystem::exists(file, error))
        return NeedAnswer::kNeeded;
    // An empty code means existence alone is enough.
    if (code.empty())
        return NeedAnswer::kUpToDate;
    bool stopped = false;
    // stopped latches the first true answer, so a cancel seen while hashing is told apart from an
    // unreadable file, which also yields no digest.
    const auto digest = FileDigestHex(file, DigestKind::kMd5, [&] {
        stopped = stopped || cancelled();
        return stopped;
    });
    if (stopped)
        return NeedAnswer::kCancelled;
    return digest && SameDigest(*digest, code) ? NeedAnswer::kUpToDate : NeedAnswer::kNeeded;
}

bool FileNeedsUpdate(const std::filesystem::path& file, std::string_view code) {
    return TestNeed(file, code, [] { return false; }) == NeedAnswer::kNeeded;
}

}  // namespace launcher::update
