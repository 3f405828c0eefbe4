#include "pack_release_keys.hpp"

#include "core/trust/release_keys.hpp"
#include "release_signing.hpp"

namespace launcherctl {

namespace trust = launcher::trust;

std::vector<trust::PublicKey> PackReleaseKeys(const Args& args, const std::string& base_path,
                                              const launcher::config::ConfigKeys& cipher) {
    if (args.Flag("no-release-key")) {
        if (args.Option("release-key"))
            throw UsageError("--release-key and --no-release-key exclude each other");
        return {};
    }
    if (const auto list = args.Option("release-key")) {
        std::vector<trust::PublicKey> keys;
        for (std::size_t at = 0; at <= list->size();) {
            const std::size_t comma = std::min(list->find(',', at), list->size());
            keys.push_back(LoadPublicKey(list->substr(at, comma - at)));
            at = comma + 1;
        }
        if (keys.size() > trust::kMaxReleaseKeys)
            throw UsageError("--release-key takes at most two keys (current and next)");
        return keys;
    }
    try {
        return trust::ReadReleaseKeys(launcher::config::DiskFileBytes(base_path), cipher);
    } catch (const launcher::config::NotConfiguredError&) {
        return {};  // a launcher program as built
    }
}

std::vector<std::string> ReleaseKeyIds(const launcher::config::FileBytes& file,
                                       const launcher::config::ConfigKeys& cipher) {
    std::vector<std::string> ids;
    for (const auto& key : trust::ReadReleaseKeys(file, cipher)) ids.push_back(trust::KeyIdText(key.id));
    return ids;
}

}  // namespace launcherctl
