#include <cstdio>
#include <cstring>

#include "ui/app/startup.hpp"

int main(int argc, char** argv) {
    // The launcher takes no options; --version lets operators and packagers tell builds apart
    // without opening a window.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("launcher %s\n", LAUNCHER_VERSION);
        return 0;
    }
    return launcher::ui::RunLauncher(argc, argv);
}
