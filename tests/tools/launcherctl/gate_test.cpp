// Runs the real launcherctl for the gate header commands.
#include <gtest/gtest.h>

#include "run_launcherctl.hpp"
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "core/config/blowfish.hpp"
#include "core/profile/profile.hpp"

namespace {

using launcherctl_test::RunLauncherctl;
using launcherctl_test::ToolResult;
using launcherctl_test::ShellQuote;

// Encrypts with key_text_password, giving the text form that --key takes.
std::string ServerKey(const std::string& plain) {
    const auto& profile = launcher::profile::Profile::Embedded();
    return launcher::config::EncryptString(plain, profile.Require("blowfish", "key_text_password"));
}

TEST(LauncherctlGate, EncodeThenDecodeHeader) {
    const std::string key = ServerKey("server-key-1");
    // One pass without a key and one with it, so both ways of encoding a header round-trip.
    for (const std::string& key_option : {std::string(), " --key " + ShellQuote(key)}) {
        const ToolResult encoded = RunLauncherctl(
            "gate encode-header --recog -7 --ident 5001 --param 2 --tag 65535 --series 9" +
            key_option);
        ASSERT_EQ(encoded.status, 0) << key_option;
        // 45 characters: a 44-character header and a newline.
        ASSERT_EQ(encoded.out.size(), 45u);
        const std::string header = encoded.out.substr(0, 44);

        const ToolResult decoded = RunLauncherctl("gate decode-header " + ShellQuote(header) + key_option);
        EXPECT_EQ(decoded.status, 0);
        EXPECT_EQ(decoded.out,
                  "{\"Recog\":-7,\"Ident\":5001,\"Param\":2,\"Tag\":65535,\"Series\":9}\n");

        // The other key does not give the record back.
        const ToolResult other = RunLauncherctl("gate decode-header " + ShellQuote(header) +
                                             (key_option.empty() ? " --key " + ShellQuote(key) : ""));
        // In each pass the header is decoded with the other key choice, with a key where none was
        // used and without one where it was, and neither gives back the record.
        EXPECT_NE(other.out, decoded.out);
    }
}

// Refused are a missing --recog or --ident, recog 2147483648 past int32, ident 65536 and -1, a
// trailing "x", an empty value, no header, a 43-character header and a key that is not base64.
TEST(LauncherctlGate, BadArgumentsFail) {
    const std::string header(44, 'A');
    const std::string bad[] = {
        "gate encode-header --ident 1",
        "gate encode-header --recog 1",
        "gate encode-header --recog 2147483648 --ident 1",
        "gate encode-header --recog 1 --ident 65536",
        "gate encode-header --recog 1 --ident -1",
        "gate encode-header --recog 1 --ident 1 --tag 1x",
        "gate encode-header --recog 1 --ident 1 --series ''",
        "gate decode-header",
        "gate decode-header " + ShellQuote(header.substr(1)),
        "gate decode-header " + ShellQuote(header) + " --key 'not base64 !'",
    };
    for (const auto& arguments : bad) {
        const ToolResult run = RunLauncherctl(arguments);
        EXPECT_NE(run.status, 0) << arguments;
        // A failure prints nothing on standard output, so no partial header can be taken for a
        // result.
        EXPECT_EQ(run.out, "") << arguments;
    }
}

}  // namespace
