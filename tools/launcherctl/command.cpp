/*
 * Turns a command's words into options and positional arguments, keeps the table of registered
 * commands, and works out from each command's usage text which options it accepts and how many
 * positional arguments. Commands register from their own files' static initialisers into a
 * function-local map. KnownOptions and PositionalLimit return the option set and the optional
 * count that RequireKnownOptions and RequireAtMostPositional check an Args against. Args parses
 * the profile named by --profile on first request and keeps it for later calls. ReadFile and
 * ReadAllStdin give commands whole inputs as strings and raise IoError when a file cannot be
 * opened or read.
 */
#include "command.hpp"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "core/common/error.hpp"
#include "core/text/nearest_name.hpp"

namespace launcherctl {

Args::Args(std::vector<std::string> words) {
    bool options_ended = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (options_ended) {
            positional_.push_back(word);
        } else if (word == "--") {
            options_ended = true;  // what follows may start with "--" (a gate header can)
        } else if (word.size() > 2 && word.rfind("--", 0) == 0) {
            // An option takes the next word as its value unless that word starts with "--" or is
            // -o: "--version 1.2 --strict" gives version "1.2" and strict "". A word with a single
            // dash, such as "-5", is still taken as a value.
            const bool has_value =
                i + 1 < words.size() && words[i + 1].rfind("--", 0) != 0 && words[i + 1] != "-o";
            given_.push_back(word);
            // A repeated option keeps only its last value in options_, while in_order_ keeps every
            // occurrence for Repeated, as --mirror needs.
            options_[word.substr(2)] = has_value ? words[++i] : std::string();
            in_order_.emplace_back(word.substr(2), options_[word.substr(2)]);
        } else if (word == "-h") {
            given_.push_back("--help");
            options_["help"] = std::string();
        } else if (word == "-o") {
            given_.push_back(word);
            // -o as the last word records an empty output, which RequireOption reports as missing.
            options_["output"] = i + 1 < words.size() ? words[++i] : std::string();
        } else if (word.size() == 2 && word[0] == '-' && word[1] != '-') {
            given_.push_back(word);  // "-x": refused as an unknown option
        } else {
            // A lone "-" is one character long, so it lands here as a positional argument.
            positional_.push_back(word);
        }
    }
}

void Args::RequireKnownOptions(const std::set<std::string>& known) const {
    for (const std::string& word : given_) {
        // "-h" was recorded as "--help"; a single-dash word such as "-x" gets an empty name and is
        // always unknown, with no suggestion.
        const std::string name = word == "-o"               ? "output"
                                 : word.rfind("--", 0) == 0 ? word.substr(2)
                                                            : std::string();
        if (!name.empty() && known.count(name))
            continue;
        const std::vector<std::string> names(known.begin(), known.end());
        const auto nearest = launcher::text::NearestName(name, names, {});
        throw UsageError("unknown option " + word +
                         (nearest && !name.empty() ? " (did you mean --" + *nearest + "?)" : ""));
    }
}

void Args::RequireAtMostPositional(std::optional<std::size_t> count) const {
    // Names the first word past the allowed count: with a limit of 1, "a b c" reports 'b'.
    if (count && positional_.size() > *count)
        throw UsageError("unexpected argument '" + positional_[*count] + "'");
}

std::string Args::Positional(std::size_t index, const char* what) const {
    if (index >= positional_.size())
        throw UsageError(std::string("missing ") + what);
    return positional_[index];
}

std::optional<std::string> Args::Option(const std::string& name) const {
    const auto it = options_.find(name);
    if (it == options_.end())
        return std::nullopt;
    return it->second;
}

std::vector<std::string> Args::Repeated(const std::string& name) const {
    std::vector<std::string> values;
    for (const auto& [option, value] : in_order_) {
        if (option == name)
            values.push_back(value);
    }
    return values;
}

std::string Args::RequireOption(const std::string& name) const {
    auto value = Option(name);
    // A flag given without a value has empty text and counts as missing here, although Option
    // returns it.
    if (!value || value->empty())
        throw UsageError("missing " + (name == "output" ? std::string("-o") : "--" + name));
    return *value;
}

const launcher::profile::Profile& Args::Profile() const {
    const auto path = Option("profile");
    if (!path)
        return launcher::profile::Profile::Embedded();
    // Parsed on first request and kept for later calls; without --profile the embedded profile is
    // returned and nothing is read.
    if (!loaded_)
        loaded_ = launcher::profile::Profile::Parse(ReadFile(*path));
    return *loaded_;
}

namespace {
std::map<std::string, Command>& Registry() {
    // A function-local static is built on the first call, so registrations from other files'
    // static initialisers find it ready whatever the order of initialisation.
    static std::map<std::string, Command> registry;
    return registry;
}
}  // namespace

std::set<std::string> KnownOptions(const Command& command) {
    std::set<std::string> known{"profile", "help"};
    const std::string& usage = command.usage;
    // Each "--" starts a name of letters, digits and dashes: "[--key NAME.key" adds "key", and
    // "--mirror URL[=PRIORITY]" adds "mirror"; a bare "--" adds nothing.
    for (std::size_t at = usage.find("--"); at != std::string::npos; at = usage.find("--", at)) {
        std::size_t end = at + 2;
        while (end < usage.size() &&
               (std::isalnum(static_cast<unsigned char>(usage[end])) || usage[end] == '-'))
            ++end;
        if (end > at + 2)
            known.insert(usage.substr(at + 2, end - at - 2));
        at = end;
    }
    for (std::size_t at = usage.find("-o "); at != std::string::npos;
         at = usage.find("-o ", at + 1)) {
        // "-o " counts only at the start of the text or after a space or '[', so a "-o " that ends
        // a longer dashed word is not taken for the output option.
        if (at == 0 || usage[at - 1] == ' ' || usage[at - 1] == '[')
            known.insert("output");
    }
    return known;
}

namespace {

std::vector<std::string> UsageWords(const std::string& usage) {
    std::vector<std::string> words;
    std::istringstream stream(usage);
    for (std::string word; stream >> word;) {
        // Brackets are stripped, so "[--release" and "N]" become "--release" and "N".
        std::erase_if(word, [](char c) { return c == '[' || c == ']'; });
        if (!word.empty())
            words.push_back(word);
    }
    return words;
}

}  // namespace

std::optional<std::size_t> PositionalLimit(const Command& command) {
    std::size_t count = 0;
    std::string previous;
    for (const std::string& word : UsageWords(command.usage)) {
        // A word right after an option, or after "<", is that option's value and not a positional
        // argument.
        const bool value = previous.starts_with('-') || previous == "<";
        if (!value && !word.starts_with('-') && word != "|" && word != "<") {
            // A positional ending in "..." takes any number of words, so there is no limit. For
            // "CLIENT_DIR OUT_DIR --version VERSION [--release N]" the count is 2.
            if (word.ends_with("..."))
                return std::nullopt;
            ++count;
        }
        previous = word;
    }
    return count;
}

bool RegisterCommand(Command command) {
    const std::string name = command.name;
    // emplace leaves an existing entry in place, so a second command of the same name is dropped.
    Registry().emplace(name, std::move(command));
    // Returns true so each file can register through a static bool initialiser.
    return true;
}

const std::map<std::string, Command>& Commands() {
    return Registry();
}

std::string ReadAllStdin() {
    std::ostringstream buffer;
    buffer << std::cin.rdbuf();
    return buffer.str();
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // errno from the failed open gives the reason, such as a missing file or denied access.
    if (!file)
        throw launcher::IoError("cannot open " + path + ": " + std::strerror(errno));
    std::error_code error;
    // A folder is refused with the EISDIR message even where opening it as a stream did not fail;
    // if the status check itself fails, error is set and reading goes on.
    if (std::filesystem::is_directory(path, error))
        throw launcher::IoError("cannot read " + path + ": " + std::strerror(EISDIR));
    std::string data{std::istreambuf_iterator<char>(file), {}};
    // Reaching the end of the file is expected; only a read failure raises an error here.
    if (file.bad())
        throw launcher::IoError("cannot read " + path);
    return data;
}

}  // namespace launcherctl
