// cipher and env: the Blowfish codec under a profile password, and the env.json writer.
#include <iostream>
#include <nlohmann/json.hpp>

#include "command.hpp"
#include "core/config/blowfish.hpp"
#include "core/config/xxtea.hpp"

namespace launcherctl {

namespace {

namespace config = launcher::config;

// The option names a key; the password used is that key's value in the profile's [blowfish]
// section, so the secret itself never appears on the command line.
std::string Password(const Args& args) {
    return args.Profile().Require("blowfish", args.RequireOption("password"));
}

// Binary output goes through write rather than <<, so zero bytes and any other byte values reach
// standard output unchanged; the size is cast because write takes a signed streamsize.
void WriteBytes(launcher::ByteView bytes) {
    std::cout.write(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<std::streamsize>(bytes.size()));
}

// One line end closing the text on standard input is not part of it.
std::string StripLineEnd(std::string text) {
    // The newline goes first and the carriage return second, so "abc\r\n" becomes "abc"; "abc\n\n"
    // loses only its last newline, and a lone trailing "\r" is dropped too.
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    return text;
}

// Whitespace is removed at both ends only: "  x y \n" gives "x y", and all-whitespace or empty
// input gives "".
std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return "";
    // The length runs from the first kept character to the last one inclusive, hence the + 1.
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Only one closing line end is removed, so leading spaces and inner line breaks stay part of the
// enciphered text.
int EncryptString(const Args& args) {
    std::cout << config::EncryptString(StripLineEnd(ReadAllStdin()), Password(args)) << '\n';
    return 0;
}

int DecryptString(const Args& args) {
    // The ciphertext is trimmed on both sides, so stray blanks or line ends around a pasted value
    // do not reach the decoder.
    std::cout << config::DecryptString(Trim(ReadAllStdin()), Password(args)) << '\n';
    return 0;
}

int EncryptStream(const Args& args) {
    // Unlike the string commands, the stream commands add no newline after the output, so the
    // bytes written are exactly the codec's result.
    WriteBytes(config::EncryptStream(launcher::ToBytes(ReadAllStdin()), Password(args)));
    return 0;
}

int DecryptStream(const Args& args) {
    WriteBytes(config::DecryptStream(launcher::ToBytes(ReadAllStdin()), Password(args)));
    return 0;
}

// The input is checked as JSON before anything is written, so text that does not parse throws
// FormatError and leaves PATH untouched; valid text is enciphered exactly as read, without
// reformatting, under the profile's [envjson] key.
int EnvWrite(const Args& args) {
    const std::string path = args.Positional(0, "PATH");
    const std::string json = ReadAllStdin();
    if (!nlohmann::json::accept(json))
        throw launcher::FormatError("standard input is not JSON");
    config::WriteEncryptedFile(path, json, args.Profile().Require("envjson", "key"));
    return 0;
}

// Gives the four cipher commands the same usage line and --password help, so they differ only in
// name, summary and handler.
Command CipherCommand(const char* name, const char* summary, int (*run)(const Args&)) {
    return {name,
            "--password NAME",
            summary,
            {{"--password NAME", "a key of the profile's [blowfish] section"}},
            run};
}

// One statement each: chained with &&, GCC warns about the temporaries of the commands
// it would skip.
const bool registered = [] {
    // The lambda runs once during static initialisation, so these commands are registered before
    // any command line is handled.
    RegisterCommand(CipherCommand("cipher encrypt-string",
                                  "Enciphers the text on standard input; prints it as text.",
                                  EncryptString));
    RegisterCommand(CipherCommand("cipher decrypt-string",
                                  "Deciphers the text on standard input; prints the plain text.",
                                  DecryptString));
    RegisterCommand(CipherCommand("cipher encrypt-stream",
                                  "Enciphers the bytes on standard input to standard output.",
                                  EncryptStream));
    RegisterCommand(CipherCommand("cipher decrypt-stream",
                                  "Deciphers the bytes on standard input to standard output.",
                                  DecryptStream));
    RegisterCommand(
        {"env write",
         "PATH",
         "Writes the JSON text on standard input as the launcher's enciphered env.json.",
         {{"PATH", "the file to write"}},
         EnvWrite});
    return true;
}();

}  // namespace

}  // namespace launcherctl
