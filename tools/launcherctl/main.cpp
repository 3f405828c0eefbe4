// launcherctl: the operator's tool. Packs and inspects launcher files, enciphers keys, checks
// catalogue documents and runs local peer servers for testing.
#include <cstdio>
#include <exception>
#include <iostream>

#include "command.hpp"

namespace {

void PrintHelp(std::ostream& out) {
    out << "usage: launcherctl COMMAND [ARGS] [--profile FILE]\n\ncommands:\n";
    for (const auto& [name, command] : launcherctl::Commands()) {
        out << "  " << name << ' ' << command.usage << '\n';
    }
}

// Longest registered name made of the first one or two words.
const launcherctl::Command* Find(int argc, char** argv, int& used) {
    const auto& commands = launcherctl::Commands();
    if (argc > 2) {
        const auto it = commands.find(std::string(argv[1]) + ' ' + argv[2]);
        if (it != commands.end()) {
            used = 2;
            return &it->second;
        }
    }
    const auto it = commands.find(argv[1]);
    used = 1;
    return it == commands.end() ? nullptr : &it->second;
}

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "help") {
        PrintHelp(argc < 2 ? std::cerr : std::cout);
        return argc < 2 ? 2 : 0;
    }
    int used = 0;
    const launcherctl::Command* command = Find(argc, argv, used);
    if (!command) {
        std::cerr << "launcherctl: unknown command '" << argv[1] << "'\n";
        PrintHelp(std::cerr);
        return 2;
    }
    try {
        return command->run(launcherctl::Args({argv + 1 + used, argv + argc}));
    } catch (const launcherctl::UsageError& e) {
        std::cerr << "launcherctl " << command->name << ": " << e.what() << "\nusage: launcherctl "
                  << command->name << ' ' << command->usage << '\n';
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "launcherctl " << command->name << ": " << e.what() << '\n';
        return 1;
    }
}
