#include "ui/app/release_trust.hpp"

#include <exception>
#include <iostream>

#include "core/trust/release_keys.hpp"
#include "core/trust/release_policy.hpp"

namespace launcher::ui {

void LoadReleaseTrust(const std::string& executable, const config::ConfigKeys& cipher) {
    try {
        auto keys = trust::ReadReleaseKeys(config::DiskFileBytes(executable), cipher);
        if (keys.empty())
            trust::RequireNothing();
        else
            trust::RequireReleaseKeys(std::move(keys));
    } catch (const std::exception& e) {
        // A damaged key block must not turn the checks off.
        std::cerr << "launcher: release keys unreadable (" << e.what()
                  << "): every signed download is refused\n";
        trust::RequireReleaseKeys({});
    }
}

std::optional<std::string> RefuseUnsignedDocument(const std::string& address,
                                                  const std::string& body,
                                                  const platform::HttpOptions& options) {
    if (!trust::ReleaseKeysRequired())
        return std::nullopt;
    const platform::HttpResult result = platform::Http(options).Get(trust::SignatureAddress(address));
    const std::optional<std::string> signature =
        result.Ok() ? std::optional<std::string>(result.body) : std::nullopt;
    const auto refusal = trust::DocumentRefusal(ToBytes(body), signature);
    if (!refusal)
        return std::nullopt;
    return RefusedLine(address + " (" + *refusal + ")");
}

std::string RefusedLine(const std::string& what) { return "签名验证失败，已拒绝：" + what; }

}  // namespace launcher::ui
