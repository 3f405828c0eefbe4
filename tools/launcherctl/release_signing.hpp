#pragma once
// The operator's signing key on disk, as every signing command reads it: the secret key file
// (its password from --password-file or the terminal) and the .minisig written beside a file.

#include <string>

#include "command.hpp"
#include "core/trust/minisign.hpp"

namespace launcherctl {

// The password for a new or existing secret key: the first line of --password-file, or typed at
// the terminal (twice when `confirm`). Throws UsageError without either.
std::string ReadKeyPassword(const Args& args, bool confirm);

launcher::trust::SecretKey LoadSecretKey(const Args& args, const std::string& key_path);

// Signs `path` as minisign does (pre-hashed unless --legacy; trusted comment from --comment or
// the time and file name) and writes path + ".minisig". Returns the signature file's path.
std::string SignFile(const Args& args, const std::string& path,
                     const launcher::trust::SecretKey& key);

// Reads a public key file or a bare "RW…" key given on the command line.
launcher::trust::PublicKey LoadPublicKey(const std::string& file_or_key);

}  // namespace launcherctl
