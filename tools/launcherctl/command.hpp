#pragma once
// launcherctl commands register themselves by name; main() dispatches on the first words.

#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/profile/profile.hpp"

namespace launcherctl {

// Wrong or missing arguments: main() prints the message and the command's usage, exits 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Positional words and "--name value" options (a "--name" followed by another option, "-o" or
// nothing is a flag with an empty value); "-h" is "--help". After a lone "--" every word is
// positional.
class Args {
  public:
    Args(std::vector<std::string> words);

    // Throws UsageError naming the first option given that is not in `known` (and the known one
    // nearest to it).
    void RequireKnownOptions(const std::set<std::string>& known) const;
    // Throws UsageError naming the first positional word past `count`; nothing: any number.
    void RequireAtMostPositional(std::optional<std::size_t> count) const;

    const std::vector<std::string>& Positional() const { return positional_; }
    std::string Positional(std::size_t index, const char* what) const;
    // The value of an option given once; when it is given again, the last value.
    std::optional<std::string> Option(const std::string& name) const;
    // Every value of an option that may be given more than once, in the order given.
    std::vector<std::string> Repeated(const std::string& name) const;
    std::string RequireOption(const std::string& name) const;
    bool Flag(const std::string& name) const { return options_.count(name) != 0; }

    // The profile named by --profile, or the one compiled in.
    const launcher::profile::Profile& Profile() const;

  private:
    std::vector<std::string> positional_;
    std::map<std::string, std::string> options_;
    std::vector<std::pair<std::string, std::string>> in_order_;  // each option and its value
    std::vector<std::string> given_;  // option words as typed, in order
    mutable std::optional<launcher::profile::Profile> loaded_;
};

// One argument or option of a command, as its usage writes it, and what it means.
struct OptionHelp {
    std::string spelling;  // "--skin SKIN.bin", "-o OUT", "FILE"
    std::string meaning;
};

struct Command {
    std::string name;                 // one or two words: "pack", "cipher encrypt-string"
    std::string usage;                // the arguments, for the help text
    std::string summary;              // what the command does, in a sentence or two
    std::vector<OptionHelp> options;  // every argument and option of the usage
    std::function<int(const Args&)> run;
};

// The options a command takes: every "--name" of its usage, "output" when it shows "-o", and
// the options every command takes (--profile, --help).
std::set<std::string> KnownOptions(const Command& command);

// How many positional words the usage shows ("FILE", "DIR"); nothing when it ends in "...".
std::optional<std::size_t> PositionalLimit(const Command& command);

// Called from a static initialiser in each command's source file.
bool RegisterCommand(Command command);
const std::map<std::string, Command>& Commands();

// Standard input read whole, in binary.
std::string ReadAllStdin();
// Whole file, in binary; throws launcher::IoError naming the path and the system's reason.
std::string ReadFile(const std::string& path);

}  // namespace launcherctl
