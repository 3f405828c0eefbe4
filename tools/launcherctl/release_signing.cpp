/*
 * Turns command-line options into signing inputs and key material: passwords from a file or the
 * terminal, secret and public keys from files or a bare key, and release and expiry terms.
 * SignFile writes those terms into a minisign trusted comment beside the signed file.
 * ReadSigningTerms is called with one `now`, then SignFile per file, and SignedLine reports what
 * the written comment claims. Errors from the key parsers are rethrown with the file path
 * prefixed, keeping their type.
 */
#include "release_signing.hpp"

#include <termios.h>
#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <iostream>

#include "core/common/error.hpp"
#include "core/common/replace_file.hpp"
#include "core/trust/release_keys.hpp"

namespace launcherctl {

namespace {

namespace trust = launcher::trust;

std::string FirstLine(const std::string& text) {
    // Takes the text up to the first newline (all of it when there is none) and drops one trailing
    // '\r'. A file saved with CRLF endings therefore gives the same password.
    std::string line = text.substr(0, text.find('\n'));
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// Reads one line from the terminal with echo off.
std::string AskTerminal(std::FILE* tty, const char* prompt) {
    std::fputs(prompt, tty);
    std::fflush(tty);
    termios saved{};
    // When the stream is no terminal, tcgetattr fails and echo is left alone instead of applying
    // settings that could not be saved.
    const bool is_terminal = tcgetattr(fileno(tty), &saved) == 0;
    if (is_terminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // TCSAFLUSH also discards input typed before the prompt, so earlier keystrokes do not
        // become part of the password.
        tcsetattr(fileno(tty), TCSAFLUSH, &quiet);
    }
    char buffer[1024];
    const bool got = std::fgets(buffer, sizeof buffer, tty) != nullptr;
    // Echo is restored before returning, whether or not a line was read.
    if (is_terminal)
        tcsetattr(fileno(tty), TCSAFLUSH, &saved);
    // With echo off the user's Enter is not shown, so a newline is written to keep the next output
    // on its own line.
    std::fputs("\n", tty);
    return got ? FirstLine(buffer) : std::string();
}

constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kDefaultExpiryDays = 180;

std::optional<std::uint64_t> WholeNumber(const std::string& text) {
    std::uint64_t value = 0;
    // from_chars rejects signs and overflow. The extra checks reject empty text and trailing
    // characters, so "12x" and "" both give nullopt.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::uint64_t ReleaseOf(const std::optional<std::string>& given, std::int64_t now) {
    // Defaulting to the current Unix time makes each later publication higher without any stored
    // state.
    if (!given)
        return static_cast<std::uint64_t>(now);
    const auto release = WholeNumber(*given);
    if (!release)
        throw UsageError("--release takes a whole number, higher than the one published before");
    return *release;
}

// A date counts to its end (UTC), a number as days from now.
std::int64_t ExpiryOf(const std::optional<std::string>& given, std::int64_t now) {
    // Launchers read four-digit years only.
    const std::int64_t latest = *trust::ParseUtcTime("9999-12-31T23:59:59Z");
    if (!given)
        return now + kDefaultExpiryDays * kDay;
    std::optional<std::int64_t> expires;
    if (const auto days = WholeNumber(*given))
        expires = *days <= static_cast<std::uint64_t>((latest - now) / kDay)
                      ? std::optional(now + static_cast<std::int64_t>(*days) * kDay)
                      : std::nullopt;
    else
        expires = trust::ParseUtcTime(given->size() == 10 ? *given + "T23:59:59Z" : *given);
    if (!expires)
        throw UsageError("--expires takes a date (2027-06-30: to the end of that day, UTC), a UTC "
                         "time (2027-06-30T12:00:00Z) or a number of days from now");
    // An expiry equal to now also counts as past.
    if (*expires <= now)
        throw UsageError("--expires " + *given + " is already past (" +
                         trust::UtcTimeText(*expires) +
                         "): a launcher with release keys refuses an expired signature");
    return *expires;
}

}  // namespace

std::string ReadKeyPassword(const Args& args, bool confirm) {
    if (const auto file = args.Option("password-file")) {
        // Only the first line is used, so a trailing newline in the file does not become part of
        // the password.
        const std::string password = FirstLine(ReadFile(*file));
        if (password.empty())
            throw UsageError("the password file " + *file + " starts with an empty line");
        return password;
    }
    // /dev/tty is opened directly so the prompt works even when standard input or output is
    // redirected.
    std::FILE* tty = std::fopen("/dev/tty", "r+");
    if (!tty)
        throw UsageError("no terminal to read the key's password from; give --password-file");
    std::string password = AskTerminal(tty, "Password: ");
    // The second prompt is asked only when confirm is set. Both prompts are asked before the
    // terminal is closed.
    const bool mismatch = confirm && AskTerminal(tty, "Password (again): ") != password;
    std::fclose(tty);
    if (password.empty() || mismatch)
        throw UsageError(mismatch ? "the passwords differ" : "the password is empty");
    return password;
}

namespace {

// Whether `read` takes the text without a FormatError: which kind of key file it is.
template <typename Read>
bool Reads(Read read) {
    try {
        // Only FormatError is caught; any other exception from the parser propagates.
        read();
        return true;
    } catch (const launcher::FormatError&) {
        return false;
    }
}

bool IsPublicKeyText(std::string_view text) {
    return Reads([text] { trust::ParsePublicKey(text); });
}

bool IsSecretKeyText(std::string_view text) {
    // The result is discarded: the call only shows whether the text parses as a secret key file.
    return Reads([text] { trust::SecretKeyFileIsEncrypted(text); });
}

}  // namespace

trust::SecretKey LoadSecretKey(const Args& args, const std::string& key_path) {
    const std::string text = ReadFile(key_path);
    // Checking for a public key first turns a likely mix-up into a clear message instead of the
    // secret-key parser's error.
    if (IsPublicKeyText(text))
        throw launcher::FormatError(key_path +
                                    " is a public key: signing needs the secret key (NAME.key)");
    try {
        // The password is read only if ParseSecretKey calls the lambda. It is never confirmed,
        // since the key already exists.
        return trust::ParseSecretKey(text, [&] { return ReadKeyPassword(args, false); });
    } catch (const launcher::FormatError& error) {
        // Both handlers rethrow the same exception type with the path prefixed, so callers can
        // still tell a FormatError from a CipherError.
        throw launcher::FormatError(key_path + ": " + error.what());
    } catch (const launcher::CipherError& error) {
        throw launcher::CipherError(key_path + ": " + error.what());
    }
}

OptionHelp ReleaseOptionHelp() {
    return {"--release N",
            "the release number, raised with each publication: a launcher with release keys "
            "refuses a lower one than it accepted before (default: the current Unix time, so "
            "each publication is higher without bookkeeping)"};
}

OptionHelp ExpiresOptionHelp() {
    return {"--expires DATE|DAYS",
            "when the signature expires: a date (2027-06-30, to the end of that day UTC), a UTC "
            "time (2027-06-30T12:00:00Z) or a number of days from now (default 180)"};
}

SigningTerms ReadSigningTerms(const Args& args, std::int64_t now) {
    SigningTerms terms;
    // Prehashed is the default; --legacy selects the other kind.
    terms.kind = args.Flag("legacy") ? trust::SignatureKind::kLegacy
                                     : trust::SignatureKind::kPrehashed;
    terms.signed_at = now;
    terms.comment = args.Option("comment");
    if (terms.comment) {
        // A comment is written verbatim, so release and expiry could not be added to it; giving
        // them alongside is refused rather than ignored. The returned terms keep release and
        // expires at 0.
        if (args.Option("release") || args.Option("expires"))
            throw UsageError("--comment replaces --release and --expires: write release:N and "
                             "expires:YYYY-MM-DDTHH:MM:SSZ in the comment");
        if (terms.comment->find_first_of("\r\n") != std::string::npos)
            throw UsageError("--comment holds a line break: a signature's trusted comment is "
                             "one line, and minisign could not read the file");
        return terms;
    }
    terms.release = ReleaseOf(args.Option("release"), now);
    terms.expires = ExpiryOf(args.Option("expires"), now);
    return terms;
}

SignedFile SignFile(const SigningTerms& terms, const std::string& path,
                    const trust::SecretKey& key) {
    const std::string name = std::filesystem::path(path).filename().string();
    // The file name is written into the one-line trusted comment. Line breaks would split that
    // comment, and tabs are refused too, as the message says.
    if (name.find_first_of("\t\r\n") != std::string::npos)
        throw UsageError("\"" + name + "\" cannot be named in a trusted comment: rename it "
                         "without tabs or line breaks");
    trust::SignOptions options;
    options.kind = terms.kind;
    // A given comment wins. Otherwise the comment is built from the release, expiry, file name and
    // signing time.
    options.trusted_comment = terms.comment.value_or(
        trust::TrustedCommentText({terms.release, terms.expires, name}, terms.signed_at));
    const std::string signature =
        trust::SignatureFileText(launcher::ToBytes(ReadFile(path)), key, options);
    const std::string signature_path = path + ".minisig";
    // The signature goes beside the file as path + ".minisig" through ReplaceFile, replacing any
    // earlier one.
    launcher::ReplaceFile(signature_path, {signature});
    // The claims come from parsing the comment actually written, so a --comment without release or
    // expiry yields incomplete claims.
    return {signature_path, trust::ParseTrustedComment(options.trusted_comment)};
}

std::string SignedLine(const std::string& path, const SignedFile& signed_file) {
    const trust::SignedClaims& claims = signed_file.claims;
    // Incomplete claims, as from a free-form --comment, get a line without release or expiry, so
    // the empty optionals are never dereferenced.
    if (!claims.Complete())
        return "signed " + path + " (trusted comment as given)";
    return "signed " + path + ": release " + std::to_string(*claims.release) + ", expires " +
           trust::UtcTimeText(*claims.expires);
}

trust::PublicKey LoadPublicKey(const std::string& file_or_key) {
    // A text starting with "RW" that names no existing file is parsed as a bare key. An existing
    // file of that name is still read as a file.
    if (file_or_key.rfind("RW", 0) == 0 && !std::filesystem::exists(file_or_key))
        return trust::ParsePublicKey(file_or_key);
    const std::string text = ReadFile(file_or_key);
    // A secret key file given by mistake is refused with its own message before the public-key
    // parser runs.
    if (IsSecretKeyText(text))
        throw launcher::FormatError(
            file_or_key + " is a secret key: checking needs the public key (NAME.pub); keep the "
                          "secret one to yourself");
    try {
        return trust::ParsePublicKey(text);
    } catch (const launcher::FormatError& error) {
        throw launcher::FormatError(file_or_key + ": " + error.what());
    }
}

std::vector<trust::PublicKey> LoadPublicKeys(const std::string& list, const std::string& option) {
    std::vector<trust::PublicKey> keys;
    // Splits on commas. "A.pub,B.pub" reads A.pub (positions 0 to 5), then B.pub (6 to 11, the
    // missing comma clamped to the size); at then becomes 12 and the loop ends. The `<=` makes
    // sure the piece after the final comma is read as well.
    for (std::size_t at = 0; at <= list.size();) {
        const std::size_t comma = std::min(list.find(',', at), list.size());
        keys.push_back(LoadPublicKey(list.substr(at, comma - at)));
        at = comma + 1;
    }
    // The count is checked after loading, so a bad key still reports its own error first.
    if (keys.size() > trust::kMaxReleaseKeys)
        throw UsageError(option + " takes at most two keys (current and next)");
    return keys;
}

}  // namespace launcherctl
