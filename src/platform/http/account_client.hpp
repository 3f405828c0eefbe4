#pragma once
// Registration of a new game account with the HTTP account service. Blocking: the dialog runs it
// on a worker thread and shows the message it returns.

#include <atomic>
#include <optional>
#include <string>

#include "core/account/registration.hpp"
#include "core/account/registration_reply.hpp"
#include "core/net/proxy_route.hpp"

namespace launcher::profile {
class Profile;
}

namespace launcher::platform {

// Where registrations go and how they are signed; the operator's values.
struct AccountService {
    std::string service_url;  // "[account] service_url", e.g. http://HOST/user/reg
    std::string signing_key;  // "[account] signing_key", 32 hexadecimal digits
    std::string ca_file;  // "[account] ca_file": a CA trusted besides the system's; may be empty
};

// Reads the three keys; throws SettingError when service_url or signing_key is missing or the
// key is malformed.
AccountService AccountServiceFromProfile(const profile::Profile& profile);

// Sends the signed registration through `proxy` and returns what the player is to be shown:
// nothing for an empty reply or a request ended by `cancel` (the launcher is closing), the
// reply's message otherwise, or a failure message (never an exception) when the request cannot
// be sent or its reply not handled.
std::optional<account::RegistrationMessage> RegisterAccount(
    const account::RegistrationInput& input, const AccountService& service,
    const std::atomic<bool>* cancel = nullptr, const net::ProxyRoute& proxy = {});

}  // namespace launcher::platform
