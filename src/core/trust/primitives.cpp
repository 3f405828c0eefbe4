/*
 * Wraps OpenSSL's EVP interface for the primitives the trust code builds on: Ed25519 keys from a
 * 32-byte seed, signing and verifying, BLAKE2b-512 digests, scrypt key derivation and random
 * bytes. Keys and digest contexts are held in unique_ptr with OpenSSL's free functions, so they
 * are released on every path, including when a CipherError is thrown. Every function that produces
 * bytes throws on failure, while Ed25519Verify only answers false, so a bad signature never turns
 * into an exception.
 */
#include "core/trust/primitives.hpp"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace launcher::trust {

namespace {

struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using ContextPtr = std::unique_ptr<EVP_MD_CTX, ContextDeleter>;

// Turns a seed into an OpenSSL private key. The size is checked first, so a wrong-length seed
// gives this message rather than an OpenSSL failure.
KeyPtr PrivateKey(ByteView seed) {
    if (seed.size() != kSeedSize)
        throw CipherError("an Ed25519 secret key has 32 bytes");
    KeyPtr key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, seed.data(), seed.size()));
    if (!key)
        throw CipherError("OpenSSL refused the Ed25519 secret key");
    return key;
}

}  // namespace

Bytes RandomBytes(std::size_t count) {
    Bytes bytes(count);
    // A zero count returns an empty buffer without calling RAND_bytes.
    if (count > 0 && RAND_bytes(bytes.data(), static_cast<int>(count)) != 1)
        throw CipherError("no random bytes from OpenSSL");
    return bytes;
}

Bytes Ed25519PublicFromSeed(ByteView seed) {
    const KeyPtr key = PrivateKey(seed);
    Bytes public_key(kPublicKeySize);
    std::size_t length = public_key.size();
    // The length is checked as well as the return value, so a short key is never returned with
    // trailing zeros.
    if (EVP_PKEY_get_raw_public_key(key.get(), public_key.data(), &length) != 1 ||
        length != kPublicKeySize)
        throw CipherError("OpenSSL gave no Ed25519 public key");
    return public_key;
}

Bytes Ed25519Sign(ByteView seed, ByteView message) {
    const KeyPtr key = PrivateKey(seed);
    ContextPtr context(EVP_MD_CTX_new());
    Bytes signature(kSignatureSize);
    std::size_t length = signature.size();
    // Ed25519 is signed in one shot: the digest argument stays null and the whole message goes to
    // EVP_DigestSign, with no separate update step.
    if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(context.get(), signature.data(), &length, message.data(), message.size()) !=
            1)
        throw CipherError("OpenSSL could not sign");
    return signature;
}

bool Ed25519Verify(ByteView public_key, ByteView message, ByteView signature) {
    // Wrong sizes give false before OpenSSL sees them, keeping the no-throw promise for arbitrary
    // input.
    if (public_key.size() != kPublicKeySize || signature.size() != kSignatureSize)
        return false;
    KeyPtr key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, public_key.data(),
                                           public_key.size()));
    ContextPtr context(EVP_MD_CTX_new());
    if (!key || !context ||
        EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    return EVP_DigestVerify(context.get(), signature.data(), signature.size(), message.data(),
                            message.size()) == 1;
}

Bytes Blake2b512(ByteView message) {
    Bytes digest(64);
    unsigned length = 0;
    if (EVP_Digest(message.data(), message.size(), digest.data(), &length, EVP_blake2b512(),
                   nullptr) != 1 ||
        length != digest.size())
        throw CipherError("OpenSSL could not compute BLAKE2b-512");
    return digest;
}

Bytes Scrypt(std::string_view password, ByteView salt, ScryptCost cost, std::size_t length) {
    Bytes out(length);
    // OpenSSL's default memory ceiling (32 MiB) is below minisign's cost (1 GiB); allow what the
    // parameters need plus the buffers beside it.
    const std::uint64_t memory = 128 * cost.r * (cost.n + cost.p + 2) + (1u << 20);
    if (cost.n > (std::uint64_t{1} << 24) || cost.r > 64 || memory > (std::uint64_t{4} << 30))
        throw CipherError("the key file asks for more scrypt memory than 4 GiB");
    if (EVP_PBE_scrypt(password.data(), password.size(), salt.data(), salt.size(), cost.n, cost.r,
                       cost.p, memory, out.data(), out.size()) != 1)
        throw CipherError("scrypt failed (cost out of range or not enough memory)");
    return out;
}

}  // namespace launcher::trust
