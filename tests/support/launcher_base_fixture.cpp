// The smallest program `launcherctl pack` takes as a launcher base: it carries the launcher's
// version block (see tests/CMakeLists.txt) and the fingerprint of the profile it was built with,
// and ends at once with status 0.
#include "core/profile/embedded.hpp"

int main() { return launcher::profile::EmbeddedProfileFingerprint().empty() ? 1 : 0; }
