#include <cstdio>
#include <cstring>
#include <string>

#include "core/profile/embedded.hpp"
#include "ui/app/startup.hpp"

int main(int argc, char** argv) {
    // The launcher takes no options; --version lets operators and packagers tell builds apart
    // without opening a window.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("launcher %s\n", LAUNCHER_VERSION);
        using namespace launcher::profile;
        if (EmbeddedProfileFingerprint() == DevelopmentProfileFingerprint())
            std::fprintf(stderr, "launcher: %s\n", std::string(kDevelopmentProfileNotice).c_str());
        return 0;
    }
    return launcher::ui::RunLauncher(argc, argv);
}
