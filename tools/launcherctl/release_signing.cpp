#include "release_signing.hpp"

#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "core/common/replace_file.hpp"

namespace launcherctl {

namespace {

namespace trust = launcher::trust;

std::string FirstLine(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// Reads one line from the terminal with echo off.
std::string AskTerminal(std::FILE* tty, const char* prompt) {
    std::fputs(prompt, tty);
    std::fflush(tty);
    termios saved{};
    const bool is_terminal = tcgetattr(fileno(tty), &saved) == 0;
    if (is_terminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(fileno(tty), TCSAFLUSH, &quiet);
    }
    char buffer[1024];
    const bool got = std::fgets(buffer, sizeof buffer, tty) != nullptr;
    if (is_terminal)
        tcsetattr(fileno(tty), TCSAFLUSH, &saved);
    std::fputs("\n", tty);
    return got ? FirstLine(buffer) : std::string();
}

}  // namespace

std::string ReadKeyPassword(const Args& args, bool confirm) {
    if (const auto file = args.Option("password-file")) {
        const std::string password = FirstLine(ReadFile(*file));
        if (password.empty())
            throw UsageError("the password file " + *file + " starts with an empty line");
        return password;
    }
    std::FILE* tty = std::fopen("/dev/tty", "r+");
    if (!tty)
        throw UsageError("no terminal to read the key's password from; give --password-file");
    std::string password = AskTerminal(tty, "Password: ");
    const bool mismatch = confirm && AskTerminal(tty, "Password (again): ") != password;
    std::fclose(tty);
    if (password.empty() || mismatch)
        throw UsageError(mismatch ? "the passwords differ" : "the password is empty");
    return password;
}

trust::SecretKey LoadSecretKey(const Args& args, const std::string& key_path) {
    const std::string text = ReadFile(key_path);
    return trust::ParseSecretKey(text, [&] { return ReadKeyPassword(args, false); });
}

std::string SignFile(const Args& args, const std::string& path, const trust::SecretKey& key) {
    trust::SignOptions options;
    options.kind = args.Flag("legacy") ? trust::SignatureKind::kLegacy
                                       : trust::SignatureKind::kPrehashed;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch());
    options.trusted_comment = args.Option("comment").value_or(
        "timestamp:" + std::to_string(seconds.count()) + "\tfile:" +
        std::filesystem::path(path).filename().string());
    const std::string signature =
        trust::SignatureFileText(launcher::ToBytes(ReadFile(path)), key, options);
    const std::string signature_path = path + ".minisig";
    launcher::ReplaceFile(signature_path, {signature});
    return signature_path;
}

trust::PublicKey LoadPublicKey(const std::string& file_or_key) {
    if (file_or_key.rfind("RW", 0) == 0 && !std::filesystem::exists(file_or_key))
        return trust::ParsePublicKey(file_or_key);
    return trust::ParsePublicKey(ReadFile(file_or_key));
}

}  // namespace launcherctl
