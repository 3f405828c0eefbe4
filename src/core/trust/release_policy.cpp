#include "core/trust/release_policy.hpp"

#include <algorithm>
#include <cctype>

namespace launcher::trust {

namespace {

struct Policy {
    bool required = false;
    std::vector<PublicKey> keys;
};

Policy& Current() {
    static Policy policy;
    return policy;
}

bool IsSha256(std::string_view hex) {
    return hex.size() == 64 && std::all_of(hex.begin(), hex.end(), [](char c) {
               return std::isxdigit(static_cast<unsigned char>(c)) != 0;
           });
}

}  // namespace

void RequireReleaseKeys(std::vector<PublicKey> keys) { Current() = Policy{true, std::move(keys)}; }

void RequireNothing() { Current() = Policy{}; }

bool ReleaseKeysRequired() { return Current().required; }

std::optional<std::string> DocumentRefusal(ByteView document,
                                           const std::optional<std::string>& signature) {
    if (!Current().required)
        return std::nullopt;
    if (!signature)
        return "no signature (.minisig) could be fetched";
    const Verification result = VerifySignature(document, *signature, Current().keys);
    if (result.verdict == Verdict::kValid)
        return std::nullopt;
    return VerdictText(result.verdict);
}

std::optional<std::string> DigestRefusal(const std::optional<std::string>& file_sha256,
                                         std::string_view sha256) {
    if (!Current().required)
        return std::nullopt;
    if (!IsSha256(sha256))
        return "the signed document names no sha256 for it";
    const bool same = file_sha256 && std::equal(file_sha256->begin(), file_sha256->end(),
                                                sha256.begin(), sha256.end(), [](char a, char b) {
                                                    return std::tolower(static_cast<unsigned char>(a)) ==
                                                           std::tolower(static_cast<unsigned char>(b));
                                                });
    return same ? std::nullopt : std::optional<std::string>("its sha256 differs from the signed one");
}

std::string SignatureAddress(const std::string& document_address) {
    return document_address + ".minisig";
}

}  // namespace launcher::trust
