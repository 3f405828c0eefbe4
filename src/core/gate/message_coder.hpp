#pragma once
// TMessageCoder turns the 44-character encoded header of a gate message into a TDefaultMessage
// and back: 12 header bytes and 20 filler bytes, enciphered as two independent AES-128 blocks
// (ECB) and written in the gate's 6-bit text encoding.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/gate/alphabet.hpp"
#include "core/gate/default_message.hpp"

struct evp_cipher_ctx_st;

namespace launcher::gate {

class TMessageCoder {
  public:
    static constexpr std::size_t kBlockBytes = 32;
    using Filler = std::array<std::uint8_t, kBlockBytes - TDefaultMessage::kSize>;

    // Starts with `password` (ANSI bytes) in force.
    TMessageCoder(GateAlphabet alphabet, std::string_view password);

    const std::string& PassWord() const { return FPassWord; }
    // ANSI bytes; the first 16 (zero-filled when shorter) are the AES-128 key. Assigning the
    // value already held does nothing.
    void SetPassWord(std::string_view password);

    // `value` is the encoded header: 43 significant characters and '='. Decoded bytes beyond
    // the 32nd are dropped, missing ones are zero. A header made with another key decodes
    // without error into an arbitrary record.
    TDefaultMessage DecodeMessage(std::string_view value) const;
    // 44 characters; the filler bytes come from a cryptographically secure source.
    std::string EncodeMessage(const TDefaultMessage& message) const;
    std::string EncodeMessage(const TDefaultMessage& message, const Filler& filler) const;

  private:
    struct ContextDeleter {
        void operator()(evp_cipher_ctx_st* context) const;
    };
    // An AES-128-ECB context with its key schedule prepared.
    using PreparedKey = std::unique_ptr<evp_cipher_ctx_st, ContextDeleter>;

    void PrepareKeys(std::string_view password);
    // The key schedules are prepared on first use: a coder is made at start, long before the
    // first gate message, and preparing one starts the crypto library's provider machinery.
    // A coder belongs to one thread.
    evp_cipher_ctx_st* Key(int encrypt) const;
    static void Crypt(evp_cipher_ctx_st* key, const std::uint8_t* in, std::uint8_t* out);

    GateAlphabet FAlphabet;
    std::string FPassWord;
    mutable PreparedKey FECKey128;
    mutable PreparedKey FDCKey128;
};

}  // namespace launcher::gate
