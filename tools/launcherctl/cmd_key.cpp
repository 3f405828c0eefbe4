// key generate, sign, verify: the operator's release key in minisign's formats, so Debian's
// minisign reads what these write and the other way round.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>

#include "command.hpp"
#include "core/common/replace_file.hpp"
#include "release_signing.hpp"
#include "signature_claims.hpp"

namespace launcherctl {
namespace {

namespace trust = launcher::trust;

// The secret key is created readable by its owner only, and never over an existing key.
void WriteNewPrivateFile(const std::string& path, const std::string& text) {
    // O_EXCL makes creation fail if the path already exists, so an existing key is never
    // overwritten; mode 0600 is further limited by the umask.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        throw launcher::IoError("cannot create " + path + ": " + std::strerror(errno));
    // A single write call is made, and a short write counts as a failure.
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // close runs even after a failed write, and on either failure the partly written key is
    // unlinked so no damaged key file is left behind.
    if (::close(fd) != 0 || !written) {
        ::unlink(path.c_str());
        throw launcher::IoError("cannot write " + path);
    }
}

// The .pub file is checked before any password is asked for; an existing .key is caught later by
// O_EXCL, before the .pub is written.
int RunGenerate(const Args& args) {
    const std::string name = args.RequireOption("output");
    const std::string pub_path = name + ".pub";
    if (std::filesystem::exists(pub_path))
        throw UsageError(pub_path + " exists; choose another name");
    const bool unencrypted = args.Flag("unencrypted");
    // With --unencrypted the password is empty and the key file is written without one, which is
    // why a warning follows.
    const std::string password = unencrypted ? std::string() : ReadKeyPassword(args, true);
    const trust::SecretKey key = trust::GenerateSecretKey();
    // The secret key is written before the public key, so a failure here leaves no .pub naming a
    // key that was never saved.
    WriteNewPrivateFile(name + ".key", trust::SecretKeyFileText(key, password));
    launcher::ReplaceFile(pub_path, {trust::PublicKeyFileText(key.Public())});
    if (unencrypted)
        std::cerr << "launcherctl key generate: warning: " << name
                  << ".key is not encrypted: whoever reads it can sign releases\n";
    std::cout << "key ID " << trust::KeyIdText(key.id) << "\npublic key "
              << trust::PublicKeyBase64(key.Public()) << '\n';
    return 0;
}

// A comment of the operator's own is written as given; what a keyed launcher would make of it
// is said before it is published.
void WarnAboutComment(const std::string& path, const SignedFile& signed_file, std::int64_t now) {
    // Only the first problem found is reported, in this order: missing claims, wrong file name,
    // passed expiry.
    const trust::SignedClaims& claims = signed_file.claims;
    const std::string missing = MissingClaims(claims);
    const std::string name = std::filesystem::path(path).filename().string();
    std::string problem;
    if (!missing.empty())
        problem = "the trusted comment names no " + missing;
    else if (claims.file != name)
        problem = "the trusted comment names file:" + claims.file + ", not " + name;
    else if (*claims.expires <= now)
        problem = "the trusted comment's expiry " + trust::UtcTimeText(*claims.expires) +
                  " has passed";
    if (!problem.empty())
        std::cerr << "launcherctl sign: warning: " << path << ": " << problem
                  << ": a launcher with release keys refuses this signature\n";
}

// The terms, including the signing time, are read once, so every file in one run carries the same
// time and expiry.
int RunSign(const Args& args) {
    if (args.Positional().empty())
        throw UsageError("missing FILE");
    const SigningTerms terms = ReadSigningTerms(args, NowSeconds());
    // The secret key is loaded once, asking for its password at most once, for all the files.
    const trust::SecretKey key = LoadSecretKey(args, args.RequireOption("key"));
    for (const std::string& path : args.Positional()) {
        const SignedFile signed_file = SignFile(terms, path, key);
        // Only a comment of the operator's own is checked; the comment built from file, release
        // and expiry needs no warning.
        if (terms.comment)
            WarnAboutComment(path, signed_file, terms.signed_at);
        std::cout << SignedLine(path, signed_file) << '\n';
    }
    return 0;
}

// The catalogue's documents are signed only when they are JSON: a signed error page would be
// taken by every launcher and then rejected as a catalogue.
int RunCatalogueSign(const Args& args) {
    if (args.Positional().empty())
        throw UsageError("missing DOCUMENT");
    for (const std::string& path : args.Positional()) {
        if (!nlohmann::json::accept(ReadFile(path)))
            throw launcher::FormatError(path + " is not JSON: no catalogue document");
    }
    return RunSign(args);
}

// A failed check returns 1 with the reason on standard error instead of throwing, so scripts can
// test the exit status.
int RunVerify(const Args& args) {
    const std::string path = args.Positional(0, "FILE");
    const trust::PublicKey key = LoadPublicKey(args.RequireOption("pub"));
    // Without --signature the signature is looked for beside the file, as FILE.minisig.
    const std::string signature_path = args.Option("signature").value_or(path + ".minisig");
    // VerifySignature takes a list of keys; verify checks against the single key given with --pub.
    const trust::PublicKey keys[] = {key};
    const auto result =
        trust::VerifySignature(launcher::ToBytes(ReadFile(path)), ReadFile(signature_path), keys);
    if (result.verdict != trust::Verdict::kValid) {
        std::cerr << "launcherctl verify: " << path << ": "
                  << trust::VerificationText(result, keys) << '\n';
        return 1;
    }
    // The claims are reported against the file's own name, so a signature naming another file
    // shows in the report.
    std::cout << "signature valid, key ID " << trust::KeyIdText(key.id)
              << "\ntrusted comment: " << result.trusted_comment << '\n'
              << ClaimsReport(trust::ParseTrustedComment(result.trusted_comment), NowSeconds(),
                              std::filesystem::path(path).filename().string());
    return 0;
}

// Shared by sign and catalogue sign so both describe --password-file the same way.
const OptionHelp kPasswordFile{"--password-file FILE",
                               "read the key's password from FILE instead of the terminal"};
const OptionHelp kSigningKey{"--key NAME.key", "the secret key (see 'key generate')"};

// One statement each: chained with &&, GCC warns about the temporaries of the commands
// it would skip.
const bool registered = [] {
    // Registered at static initialisation; catalogue sign reuses RunSign after its JSON check, so
    // both accept the same signing options.
    RegisterCommand({"key generate",
                     "-o NAME [--unencrypted | --password-file FILE]",
                     "Makes a release signing key pair: NAME.key (secret, keep it off the "
                     "servers) and NAME.pub (packed into the launcher with 'pack --release-key').",
                     {{"-o NAME", "the key files' name, without .key or .pub"},
                      {"--unencrypted", "store the secret key without a password"},
                      {"--password-file FILE", "take the new key's password from FILE"}},
                     RunGenerate});
    RegisterCommand({"sign",
                     "FILE... --key NAME.key [--password-file FILE] [--release N] "
                     "[--expires DATE|DAYS] [--legacy] [--comment TEXT]",
                     "Signs files; writes FILE.minisig beside each (minisign's format). The "
                     "trusted comment names the file, the release and the expiry, which a "
                     "launcher with release keys requires; prints them.",
                     {{"FILE...", "the files to sign"},
                      kSigningKey,
                      kPasswordFile,
                      ReleaseOptionHelp(),
                      ExpiresOptionHelp(),
                      {"--legacy", "sign the whole file instead of its BLAKE2b digest"},
                      {"--comment TEXT",
                       "the trusted comment, written as given instead of file, release and "
                       "expiry (one line; a launcher with release keys needs file:NAME, "
                       "release:N and expires:YYYY-MM-DDTHH:MM:SSZ in it, tab-separated)"}},
                     RunSign});
    RegisterCommand({"catalogue sign",
                     "DOCUMENT... --key NAME.key [--password-file FILE] [--release N] "
                     "[--expires DATE|DAYS]",
                     "Signs the mod information and server lists as published; writes "
                     "DOCUMENT.minisig beside each, its trusted comment naming the document, "
                     "the release and the expiry; prints them. Sign again before the expiry.",
                     {{"DOCUMENT...", "the documents, exactly as the catalogue server serves them"},
                      kSigningKey,
                      kPasswordFile,
                      ReleaseOptionHelp(),
                      ExpiresOptionHelp()},
                     RunCatalogueSign});
    RegisterCommand({"verify",
                     "FILE --pub NAME.pub|RW... [--signature FILE.minisig]",
                     "Checks a file's signature; prints the key ID, the trusted comment and "
                     "the release, role and expiry it names.",
                     {{"FILE", "the signed file"},
                      {"--pub NAME.pub|RW...", "the public key: a .pub file or its key text"},
                      {"--signature FILE.minisig", "the signature (default: FILE.minisig)"}},
                     RunVerify});
    return true;
}();

}  // namespace
}  // namespace launcherctl
