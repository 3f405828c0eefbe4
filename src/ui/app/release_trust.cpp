/*
 * Sets the process-wide release policy from the keys carried in the launcher file. It checks each
 * fetched document against that policy, downloading the document's signature beside it with the
 * same options.
 */
#include "ui/app/release_trust.hpp"

#include <exception>
#include <iostream>
#include <memory>

#include "core/trust/release_keys.hpp"
#include "core/trust/release_policy.hpp"
#include "core/update/release_checks.hpp"
#include "platform/store/release_memory.hpp"

namespace launcher::ui {

void LoadReleaseTrust(const std::string& executable, const config::ConfigKeys& cipher) {
    std::vector<trust::PublicKey> keys;
    try {
        keys = trust::ReadReleaseKeys(config::DiskFileBytes(executable), cipher);
        // A launcher with no keys gets a policy that requires nothing.
        if (keys.empty()) {
            trust::SetActivePolicy(trust::ReleasePolicy());
            return;
        }
    } catch (const std::exception& e) {
        // A damaged key block must not turn the checks off: with no key nothing verifies.
        std::cerr << "launcher: release keys unreadable (" << e.what()
                  << "): every signed download is refused\n";
    }
    // Reached with keys, or after an exception with the key list still empty. Either way a policy
    // with a memory of accepted releases is set, so a damaged block never falls back to the policy
    // that requires nothing.
    auto memory = std::make_shared<store::IniReleaseMemory>(keys);
    trust::SetActivePolicy(trust::ReleasePolicy(std::move(keys), std::move(memory)));
}

std::optional<std::string> RefuseUnsignedDocument(const std::string& address,
                                                  const std::string& body,
                                                  const platform::HttpOptions& options,
                                                  const std::string& what) {
    const trust::ReleasePolicy& policy = trust::ActivePolicy();
    // When nothing is required, no signature is fetched.
    if (!policy.Required())
        return std::nullopt;
    const platform::HttpResult result = platform::Http(options).Get(trust::SignatureAddress(address));
    // A failed signature download is passed on as no signature, and the policy decides; the
    // failure itself is not taken as acceptance.
    const std::optional<std::string> signature =
        result.Ok() ? std::optional<std::string>(result.body) : std::nullopt;
    const trust::DocumentCheck check =
        policy.CheckDocument(ToBytes(body), signature, trust::RoleOfAddress(address));
    if (check.Accepted())
        return std::nullopt;
    return update::DocumentRefusedLine(address, check, what);
}

}  // namespace launcher::ui
