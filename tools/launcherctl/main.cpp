// launcherctl: the operator's tool. Packs and inspects launcher files, enciphers keys, checks
// catalogue documents and runs local peer servers for testing.
#include <cstdio>
#include <exception>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "command.hpp"
#include "core/text/nearest_name.hpp"

namespace {

void PrintUsage(std::ostream& out, const launcherctl::Command& command) {
    out << "usage: launcherctl " << command.name << ' ' << command.usage << '\n';
}

// One option a line: its spelling, then its meaning in a column, or on the next line when the
// spelling is too long for the column.
void PrintOption(std::ostream& out, const launcherctl::OptionHelp& option) {
    constexpr std::size_t kColumn = 26;
    out << "  " << option.spelling;
    if (option.spelling.size() + 2 < kColumn)
        out << std::string(kColumn - option.spelling.size(), ' ');
    else
        out << '\n' << std::string(kColumn + 2, ' ');
    out << option.meaning << '\n';
}

// The usage, what the command does, and each of its arguments and options.
void PrintFullUsage(std::ostream& out, const launcherctl::Command& command) {
    PrintUsage(out, command);
    out << '\n' << command.summary << "\n\n";
    for (const launcherctl::OptionHelp& option : command.options)
        PrintOption(out, option);
    PrintOption(out, {"--profile FILE", "the operator profile (default: the one built in)"});
    PrintOption(out, {"-h, --help", "show this help"});
}

void PrintSynopsis(std::ostream& out) {
    out << "usage: launcherctl COMMAND [ARGS] [--profile FILE]\n"
           "       launcherctl help COMMAND | COMMAND --help | help --all | --version\n";
}

void PrintHelp(std::ostream& out) {
    PrintSynopsis(out);
    out << "\ncommands:\n";
    for (const auto& [name, command] : launcherctl::Commands()) {
        out << "  " << name << ' ' << command.usage << '\n';
    }
}

// Every command in full, for the manual page.
int PrintAllHelp() {
    PrintSynopsis(std::cout);
    for (const auto& [name, command] : launcherctl::Commands()) {
        std::cout << '\n';
        PrintFullUsage(std::cout, command);
    }
    return 0;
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

// "help WORD [WORD]": the usage of that command, or of every command whose first word it is.
int PrintCommandHelp(int argc, char** argv) {
    int used = 0;
    if (const launcherctl::Command* command = Find(argc, argv, used)) {
        PrintFullUsage(std::cout, *command);
        return 0;
    }
    bool found = false;
    for (const auto& [name, command] : launcherctl::Commands()) {
        if (name.rfind(std::string(argv[1]) + ' ', 0) == 0) {
            PrintUsage(std::cout, command);
            found = true;
        }
    }
    if (!found)
        std::cerr << "launcherctl: unknown command '" << argv[1] << "'\n";
    return found ? 0 : 2;
}

std::vector<std::string> CommandNames() {
    std::vector<std::string> names;
    for (const auto& [name, command] : launcherctl::Commands())
        names.push_back(name);
    return names;
}

// The registered names starting with "GROUP ": the subcommands of a group word.
std::vector<std::string> Subcommands(const std::string& group) {
    std::vector<std::string> names;
    for (const std::string& name : CommandNames()) {
        if (name.starts_with(group + ' '))
            names.push_back(name);
    }
    return names;
}

std::string DidYouMean(const std::string& typed, const std::vector<std::string>& names) {
    const auto nearest = launcher::text::NearestName(typed, names, {});
    return nearest ? " (did you mean '" + *nearest + "'?)" : "";
}

// The first one or two words name no command: say which word is wrong, and the nearest name.
int UnknownCommand(int argc, char** argv) {
    const std::string first = argv[1];
    const std::string second = argc > 2 && argv[2][0] != '-' ? argv[2] : "";
    if (const auto group = Subcommands(first); !group.empty()) {
        if (second.empty())
            std::cerr << "launcherctl " << first << ": missing subcommand\n";
        else
            std::cerr << "launcherctl " << first << ": unknown subcommand '" << second << "'"
                      << DidYouMean(first + ' ' + second, group) << '\n';
        for (const std::string& name : group)
            PrintUsage(std::cerr, launcherctl::Commands().at(name));
        return 2;
    }
    std::string hint = second.empty() ? "" : DidYouMean(first + ' ' + second, CommandNames());
    if (hint.empty()) {
        std::set<std::string> words;
        for (const std::string& name : CommandNames())
            words.insert(name.substr(0, name.find(' ')));
        hint = DidYouMean(first, {words.begin(), words.end()});
    }
    std::cerr << "launcherctl: unknown command '" << first << "'" << hint << '\n';
    PrintHelp(std::cerr);
    return 2;
}

int Run(const launcherctl::Command& command, const launcherctl::Args& args) {
    try {
        args.RequireKnownOptions(launcherctl::KnownOptions(command));
        args.RequireAtMostPositional(launcherctl::PositionalLimit(command));
        if (args.Flag("help")) {
            PrintFullUsage(std::cout, command);
            return 0;
        }
        return command.run(args);
    } catch (const launcherctl::UsageError& e) {
        std::cerr << "launcherctl " << command.name << ": " << e.what() << '\n';
        PrintUsage(std::cerr, command);
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "launcherctl " << command.name << ": " << e.what() << '\n';
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const std::string first = argc < 2 ? "" : argv[1] == std::string("-h") ? "--help" : argv[1];
    if (first == "--version") {
        std::cout << "launcherctl " << LAUNCHER_VERSION << '\n';
        return 0;
    }
    if (first == "help" && argc == 3 && argv[2] == std::string("--all"))
        return PrintAllHelp();
    if ((first == "help" || first == "--help") && argc > 2)
        return PrintCommandHelp(argc - 1, argv + 1);
    if (argc < 2 || first == "--help" || first == "help") {
        PrintHelp(argc < 2 ? std::cerr : std::cout);
        return argc < 2 ? 2 : 0;
    }
    int used = 0;
    const launcherctl::Command* command = Find(argc, argv, used);
    if (!command && argc > 2 && (std::string(argv[2]) == "--help" || std::string(argv[2]) == "-h"))
        return PrintCommandHelp(argc, argv);  // "skin --help": every skin command
    if (!command)
        return UnknownCommand(argc, argv);
    return Run(*command, launcherctl::Args({argv + 1 + used, argv + argc}));
}
