#pragma once
// What the running launcher requires before it installs or runs anything: with the operator's
// release keys, documents signed by one of them and files matching the sha256 they name.
// Without keys nothing is required and every check passes.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/trust/minisign.hpp"

namespace launcher::trust {

// Set once at start-up from the launcher's own file. A damaged key block still requires
// signatures: nothing verifies then, and nothing is installed.
void RequireReleaseKeys(std::vector<PublicKey> keys);
void RequireNothing();
bool ReleaseKeysRequired();

// Why a fetched document is refused; nothing when it is accepted. `signature` is the text of
// its .minisig, or nothing when that could not be fetched.
std::optional<std::string> DocumentRefusal(ByteView document,
                                           const std::optional<std::string>& signature);

// Why a downloaded file is refused: its sha256 (hexadecimal, any case) differs from `sha256`, or
// the signed document named none. Nothing when it matches or no keys are required.
std::optional<std::string> DigestRefusal(const std::optional<std::string>& file_sha256,
                                         std::string_view sha256);

// The address of the signature published beside a document.
std::string SignatureAddress(const std::string& document_address);

}  // namespace launcher::trust
