#pragma once
// The launcher's release keys at start-up, and the signature check of a document fetched from
// the catalogue (its .minisig fetched beside it, with the same options).

#include <optional>
#include <string>

#include "core/config/appended_config.hpp"
#include "platform/http/http.hpp"

namespace launcher::ui {

// Reads the keys the launcher file carries and makes them required, with the releases this
// user's launchers accepted before (none: nothing is required).
void LoadReleaseTrust(const std::string& executable, const config::ConfigKeys& cipher);

// The red line for a document that is refused, or nothing when it is accepted (always without
// keys). `what` names the document for players, for the line of an expired signature.
std::optional<std::string> RefuseUnsignedDocument(const std::string& address,
                                                  const std::string& body,
                                                  const platform::HttpOptions& options,
                                                  const std::string& what);

}  // namespace launcher::ui
