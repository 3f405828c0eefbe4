#pragma once
// The operator's signing key on disk, as every signing command reads it: the secret key file
// (its password from --password-file or the terminal) and the .minisig written beside a file.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "command.hpp"
#include "core/trust/minisign.hpp"
#include "core/trust/signed_claims.hpp"

namespace launcherctl {

// The password for a new or existing secret key: the first line of --password-file, or typed at
// the terminal (twice when `confirm`). Throws UsageError without either.
std::string ReadKeyPassword(const Args& args, bool confirm);

launcher::trust::SecretKey LoadSecretKey(const Args& args, const std::string& key_path);

// The help of --release and --expires, for every signing command.
OptionHelp ReleaseOptionHelp();
OptionHelp ExpiresOptionHelp();

// What every signature of one command says besides each file's name.
struct SigningTerms {
    launcher::trust::SignatureKind kind = launcher::trust::SignatureKind::kPrehashed;
    std::uint64_t release = 0;
    std::int64_t expires = 0;  // seconds since 1970 UTC
    std::optional<std::string> comment;  // --comment: the operator's own, written as given
    std::int64_t signed_at = 0;
};

// From --release (default: `now`, so each publication is higher than the one before),
// --expires DATE|DAYS (default 180 days), --legacy and --comment. Throws UsageError for a
// release that is no whole number, an expiry out of form or already past, and a comment with
// a line break or given beside --release or --expires.
SigningTerms ReadSigningTerms(const Args& args, std::int64_t now);

struct SignedFile {
    std::string signature_path;
    launcher::trust::SignedClaims claims;  // what its trusted comment says
};

// Signs `path` as minisign does, the trusted comment naming the file (without folders), the
// release and the expiry, or the comment given; writes path + ".minisig".
SignedFile SignFile(const SigningTerms& terms, const std::string& path,
                    const launcher::trust::SecretKey& key);

// "signed mod.json: release 1765700000, expires 2027-06-12T16:00:00Z".
std::string SignedLine(const std::string& path, const SignedFile& signed_file);

// Reads a public key file or a bare "RW…" key given on the command line.
launcher::trust::PublicKey LoadPublicKey(const std::string& file_or_key);
// "CURRENT.pub[,NEXT.pub]": at most two keys. Throws UsageError naming `option` for more.
std::vector<launcher::trust::PublicKey> LoadPublicKeys(const std::string& list,
                                                       const std::string& option);

}  // namespace launcherctl
