/*
 * Keeps the accounts of the local account service. Each new account gets 16 random bytes of salt,
 * written as 32 hex digits, and that hex text is the salt given to PBKDF2-HMAC-SHA256. The
 * constructor loads the file's "accounts" object once. Add hashes outside the lock; under the lock
 * it copies the map, writes the whole copy to disk and only then swaps it in, so memory and file
 * still agree when a write fails.
 */
#include "account_store.hpp"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <unistd.h>

#include <array>
#include <cstdio>

#include "command.hpp"
#include "core/common/error.hpp"

namespace launcherctl {

namespace fs = std::filesystem;

namespace {

// Each byte becomes two lower-case digits, e.g. 0x0a gives "0a"; the three-character buffer leaves
// room for the NUL that snprintf writes.
std::string HexOf(const unsigned char* data, std::size_t size) {
    std::string hex;
    for (std::size_t i = 0; i < size; ++i) {
        std::array<char, 3> pair{};
        std::snprintf(pair.data(), pair.size(), "%02x", data[i]);
        hex += pair.data();
    }
    return hex;
}

std::string NewSalt() {
    std::array<unsigned char, 16> salt{};
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1)
        throw launcher::CipherError("no random bytes for a salt");
    return HexOf(salt.data(), salt.size());
}

// Writes `text` to a fresh 0600 file beside `target` and renames it over `target`, so the file
// is never seen half-written nor readable by others.
void WritePrivately(const fs::path& target, const std::string& text) {
    std::string temporary = target.string() + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());  // creates the file with mode 0600
    if (fd < 0)
        throw launcher::IoError("cannot create a file beside " + target.string());
    std::size_t written = 0;
    // write may take fewer bytes than asked, so it loops; a zero or negative return stops it
    // short, and the length check below then fails.
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n <= 0)
            break;
        written += static_cast<std::size_t>(n);
    }
    // fsync runs before rename, so the name never points at contents not yet on disk; on any
    // failure the temporary is unlinked and the target keeps its old contents.
    const bool synced = written == text.size() && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !synced || ::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        throw launcher::IoError("cannot write " + target.string());
    }
}

nlohmann::json LoadAccounts(const fs::path& file) {
    if (!fs::exists(file))
        return nlohmann::json::object();
    // Parsing without exceptions yields a discarded value for malformed JSON; that is not an
    // object, so it ends in FormatError like a missing "accounts".
    const auto document = nlohmann::json::parse(ReadFile(file.string()), nullptr, false);
    if (!document.is_object() || !document.contains("accounts") ||
        !document["accounts"].is_object()) {
        throw launcher::FormatError(file.string() + " is not an account file");
    }
    return document["accounts"];
}

}  // namespace

std::string PasswordHash(std::string_view password, std::string_view salt, int iterations) {
    std::array<unsigned char, 32> hash{};
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(),
                          static_cast<int>(hash.size()), hash.data()) != 1) {
        throw launcher::CipherError("cannot hash a password");
    }
    return HexOf(hash.data(), hash.size());
}

// file_ is declared before accounts_, so it is already set when LoadAccounts reads it.
AccountStore::AccountStore(fs::path file)
    : file_(std::move(file)), accounts_(LoadAccounts(*file_)) {}

bool AccountStore::Add(const std::string& name, std::string_view password) {
    // Salt and hash are computed before taking the lock, so the 20,000 rounds keep no other caller
    // waiting; a taken name just discards them.
    const std::string salt = NewSalt();
    const std::string hash = PasswordHash(password, salt, kPasswordHashIterations);
    std::lock_guard lock(mutex_);
    if (accounts_.contains(name))
        return false;
    // Saving a copy first means a throwing Save leaves accounts_ as it was.
    nlohmann::json accounts = accounts_;
    accounts[name] = {
        {"salt", salt}, {"iterations", kPasswordHashIterations}, {"pbkdf2_sha256", hash}};
    Save(accounts);
    accounts_ = std::move(accounts);
    return true;
}

void AccountStore::Save(const nlohmann::json& accounts) const {
    // With no file, changes live only in memory.
    if (file_)
        WritePrivately(*file_, nlohmann::json{{"accounts", accounts}}.dump(2) + "\n");
}

}  // namespace launcherctl
