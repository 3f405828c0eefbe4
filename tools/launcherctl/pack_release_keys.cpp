/*
 * Chooses the release public keys `pack` writes into the launcher and says on standard error what
 * was chosen. --no-release-key gives none, --release-key loads the listed keys, and otherwise the
 * keys already in the base file are kept. A base with no configuration yields none. ReleaseKeyIds
 * lists the key identifiers a file carries.
 */
#include "pack_release_keys.hpp"

#include <iostream>

#include "core/trust/release_keys.hpp"
#include "release_signing.hpp"

namespace launcherctl {

namespace trust = launcher::trust;

namespace {

std::vector<trust::PublicKey> ChosenReleaseKeys(const Args& args, const std::string& base_path,
                                                const launcher::config::ConfigKeys& cipher) {
    // Giving both options is a UsageError, which makes the command print its usage and exit 2.
    if (args.Flag("no-release-key")) {
        if (args.Option("release-key"))
            throw UsageError("--release-key and --no-release-key exclude each other");
        return {};
    }
    if (const auto list = args.Option("release-key"))
        return LoadPublicKeys(*list, "--release-key");
    try {
        // The base is read again from disk by path rather than from memory. Errors other than
        // NotConfiguredError propagate.
        return trust::ReadReleaseKeys(launcher::config::DiskFileBytes(base_path), cipher);
    } catch (const launcher::config::NotConfiguredError&) {
        return {};  // a launcher program as built
    }
}

std::string IdList(const std::vector<trust::PublicKey>& keys) {
    std::string ids;
    // For example, two keys give "ID1, ID2".
    for (const auto& key : keys) ids += (ids.empty() ? "" : ", ") + trust::KeyIdText(key.id);
    return ids;
}

}  // namespace

std::vector<trust::PublicKey> PackReleaseKeys(const Args& args, const std::string& base_path,
                                              const launcher::config::ConfigKeys& cipher) {
    std::vector<trust::PublicKey> keys = ChosenReleaseKeys(args, base_path, cipher);
    // Keys loaded from --release-key are accepted silently. Only no keys, or keys kept from the
    // base, are reported.
    if (keys.empty())
        std::cerr << "launcherctl pack: no release key: the launcher accepts unsigned documents "
                     "(--release-key NAME.pub makes it require signed ones)\n";
    else if (!args.Option("release-key"))
        std::cerr << "launcherctl pack: keeping the release keys " << base_path << " carries ("
                  << IdList(keys) << "); --release-key replaces them, --no-release-key drops them\n";
    return keys;
}

std::vector<std::string> ReleaseKeyIds(const launcher::config::FileBytes& file,
                                       const launcher::config::ConfigKeys& cipher) {
    std::vector<std::string> ids;
    // NotConfiguredError is not caught here, so an unpacked file's error reaches the caller.
    for (const auto& key : trust::ReadReleaseKeys(file, cipher)) ids.push_back(trust::KeyIdText(key.id));
    return ids;
}

}  // namespace launcherctl
