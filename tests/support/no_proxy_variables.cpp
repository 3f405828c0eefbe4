// Linked into every test program. Tests talk to servers of their own on 127.0.0.1: a proxy the
// developer's environment names must carry neither their requests nor those of the programs
// they start, so its variables are gone before any test runs. A test that wants a proxy sets
// its own (support/proxy_environment.hpp).
#include <cstdlib>
#include <initializer_list>

namespace {

[[maybe_unused]] const bool kProxyVariablesCleared = [] {
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                             "no_proxy", "NO_PROXY"})
        ::unsetenv(name);
    return true;
}();

}  // namespace
