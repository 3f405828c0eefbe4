#pragma once
// The account service of `launcherctl serve`: POST /user/reg registers an account when the
// form's signature matches the profile's signing key and answers JSON {"msg": ...}, as the
// launcher's account service does. One log line per request, never with the password.

#include <memory>
#include <string>

#include "serve_runner.hpp"

namespace launcherctl {

class Args;

// The account service named by --account HOST:PORT, with --accounts FILE.json (the accounts
// kept across runs; in memory only without it) and the signing key of the profile. Throws
// launcher::IoError when it cannot listen there or read the file.
std::unique_ptr<ServeService> StartAccountServiceFromArgs(const std::string& account,
                                                          const Args& args);

}  // namespace launcherctl
