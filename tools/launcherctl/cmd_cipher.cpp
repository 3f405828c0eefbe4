// cipher and env: the Blowfish codec under a profile password, and the env.json writer.
#include <iostream>
#include <nlohmann/json.hpp>

#include "command.hpp"
#include "core/config/blowfish.hpp"
#include "core/config/xxtea.hpp"

namespace launcherctl {

namespace {

namespace config = launcher::config;

std::string Password(const Args& args) {
    return args.Profile().Require("blowfish", args.RequireOption("password"));
}

void WriteBytes(launcher::ByteView bytes) {
    std::cout.write(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<std::streamsize>(bytes.size()));
}

// One line end closing the text on standard input is not part of it.
std::string StripLineEnd(std::string text) {
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    return text;
}

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

int EncryptString(const Args& args) {
    std::cout << config::EncryptString(StripLineEnd(ReadAllStdin()), Password(args)) << '\n';
    return 0;
}

int DecryptString(const Args& args) {
    std::cout << config::DecryptString(Trim(ReadAllStdin()), Password(args)) << '\n';
    return 0;
}

int EncryptStream(const Args& args) {
    WriteBytes(config::EncryptStream(launcher::ToBytes(ReadAllStdin()), Password(args)));
    return 0;
}

int DecryptStream(const Args& args) {
    WriteBytes(config::DecryptStream(launcher::ToBytes(ReadAllStdin()), Password(args)));
    return 0;
}

int EnvWrite(const Args& args) {
    const std::string path = args.Positional(0, "PATH");
    const std::string json = ReadAllStdin();
    if (!nlohmann::json::accept(json))
        throw launcher::FormatError("standard input is not JSON");
    config::WriteEncryptedFile(path, json, args.Profile().Require("envjson", "key"));
    return 0;
}

constexpr const char* kPasswordUsage = "--password NAME  (NAME: a key of the profile's [blowfish])";

const bool registered =
    RegisterCommand({"cipher encrypt-string", kPasswordUsage, EncryptString}) &&
    RegisterCommand({"cipher decrypt-string", kPasswordUsage, DecryptString}) &&
    RegisterCommand({"cipher encrypt-stream", kPasswordUsage, EncryptStream}) &&
    RegisterCommand({"cipher decrypt-stream", kPasswordUsage, DecryptStream}) &&
    RegisterCommand({"env write", "PATH  (JSON text on standard input)", EnvWrite});

}  // namespace

}  // namespace launcherctl
