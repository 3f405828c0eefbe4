/*
 * Builds the account service settings from the profile and sends one registration. RegisterAccount
 * builds the body signed with the service key, posts it with the CA file, cancel flag and proxy,
 * and turns the reply into the player's message; any std::exception becomes a failure message,
 * unless cancel is set.
 */
#include "platform/http/account_client.hpp"

#include <exception>

#include "core/profile/profile.hpp"
#include "platform/http/http_post.hpp"

namespace launcher::platform {

AccountService AccountServiceFromProfile(const profile::Profile& profile) {
    return {profile.Require("account", "service_url"), account::SigningKey(profile),
            profile.Get("account", "ca_file", "")};
}

std::optional<account::RegistrationMessage> RegisterAccount(
    const account::RegistrationInput& input, const AccountService& service,
    const std::atomic<bool>* cancel, const net::ProxyRoute& proxy) {
    // Every failure, the service's "Err:%d" among them, becomes the player's failure message.
    try {
        const std::string body = account::RegistrationBody(input, service.signing_key);
        PostOptions options;
        options.ca_file = service.ca_file;
        options.cancel = cancel;
        options.proxy = proxy;
        std::string reply;
        THttpEx::Post1(service.service_url, body, reply, /*bJson=*/false, /*bo163=*/false, options);
        return account::RegistrationReplyMessage(reply);
    } catch (const std::exception& error) {
        // The flag is read after the failure, so a request that failed for another reason while
        // cancel was set also returns nothing.
        if (cancel && cancel->load())
            return std::nullopt;  // nobody is left to be told
        return account::RegistrationFailureMessage(error.what());
    }
}

}  // namespace launcher::platform
