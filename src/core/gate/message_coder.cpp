/*
 * Converts between a TDefaultMessage and its encoded text. Encoding serializes the record, appends
 * filler to make 32 bytes, enciphers them with AES-128-ECB and writes them in the gate text
 * encoding; decoding runs the same path backwards. Key builds one cipher context per direction
 * from the password on first use and caches it. Changing the password discards both contexts, so
 * the next call rebuilds them from the new value.
 */
#include "core/gate/message_coder.hpp"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>

#include "core/common/error.hpp"
#include "core/gate/text_codec.hpp"

namespace launcher::gate {

namespace {

constexpr std::size_t kKeyBytes = 16;

}  // namespace

void TMessageCoder::ContextDeleter::operator()(evp_cipher_ctx_st* context) const {
    EVP_CIPHER_CTX_free(context);
}

TMessageCoder::TMessageCoder(GateAlphabet alphabet, std::string_view password)
    : FAlphabet(alphabet) {
    PrepareKeys(password);
}

void TMessageCoder::SetPassWord(std::string_view password) {
    if (password == FPassWord)
        return;
    PrepareKeys(password);
}

void TMessageCoder::PrepareKeys(std::string_view password) {
    FPassWord = std::string(password);
    FECKey128.reset();
    FDCKey128.reset();
}

evp_cipher_ctx_st* TMessageCoder::Key(int encrypt) const {
    // A non-zero encrypt selects the enciphering context and zero selects the deciphering one;
    // each is built once and reused until PrepareKeys clears it.
    PreparedKey& slot = encrypt ? FECKey128 : FDCKey128;
    if (slot)
        return slot.get();
    std::array<std::uint8_t, kKeyBytes> key{};
    // A shorter password leaves the remaining key bytes zero: "secret" fills bytes 0 to 5 and
    // leaves 10 zeros, while a 20-byte password contributes only its first 16.
    std::copy_n(FPassWord.begin(), std::min(kKeyBytes, FPassWord.size()), key.begin());
    PreparedKey context(EVP_CIPHER_CTX_new());
    // Padding is off so one update over 32 bytes returns all 32; with padding on, deciphering
    // would hold back the last block until a final call.
    if (!context ||
        EVP_CipherInit_ex(context.get(), EVP_aes_128_ecb(), nullptr, key.data(), nullptr,
                          encrypt) != 1 ||
        EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1) {
        throw CipherError("cannot prepare the AES-128 key of the message coder");
    }
    // The slot is filled only after every step succeeded, so a failure leaves it empty and the
    // next call tries again.
    slot = std::move(context);
    return slot.get();
}

// Both blocks go through one call: ECB enciphers them independently, without chaining.
void TMessageCoder::Crypt(evp_cipher_ctx_st* key, const std::uint8_t* in, std::uint8_t* out) {
    int written = 0;
    if (EVP_CipherUpdate(key, out, &written, in, static_cast<int>(kBlockBytes)) != 1 ||
        written != static_cast<int>(kBlockBytes)) {
        throw CipherError("AES-128 block operation failed");
    }
}

TDefaultMessage TMessageCoder::DecodeMessage(std::string_view value) const {
    std::array<std::uint8_t, kBlockBytes> cipher{};
    GateDecodeBytes(FAlphabet, value, cipher);
    std::array<std::uint8_t, kBlockBytes> plain{};
    Crypt(Key(0), cipher.data(), plain.data());
    return TDefaultMessage::Parse(plain);
}

std::string TMessageCoder::EncodeMessage(const TDefaultMessage& message) const {
    Filler filler{};
    if (RAND_bytes(filler.data(), static_cast<int>(filler.size())) != 1) {
        throw CipherError("no random bytes for the message filler");
    }
    return EncodeMessage(message, filler);
}

std::string TMessageCoder::EncodeMessage(const TDefaultMessage& message,
                                         const Filler& filler) const {
    std::array<std::uint8_t, kBlockBytes> plain{};
    const auto header = message.Serialize();
    std::copy(header.begin(), header.end(), plain.begin());
    std::copy(filler.begin(), filler.end(), plain.begin() + header.size());
    std::array<std::uint8_t, kBlockBytes> cipher{};
    Crypt(Key(1), plain.data(), cipher.data());
    return GateEncodeBytes(FAlphabet, cipher);
}

}  // namespace launcher::gate
