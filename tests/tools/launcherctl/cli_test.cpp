// launcherctl's command line as a whole: unknown options, help, version, reasons in errors and
// the loopback rule of `serve`.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

#include "run_launcherctl.hpp"
#include "support/scratch_folder.hpp"

namespace {

namespace fs = std::filesystem;
using launcherctl_test::Has;
using launcherctl_test::ToolRun;

// Fixture for each test: a scratch folder holding config.json and file, in which every command
// runs and whose path `$F` stands for in the arguments.
class LauncherctlCli : public testing::Test {
  protected:
    // The cases name $F/file and $F/config.json as inputs, so those inputs exist; only the names
    // FileErrorsGiveTheSystemsReason uses, missing and none/out, are absent.
    void SetUp() override {
        launcherctl_test::WriteFile(Temp("config.json"), R"({"Title":"t","sAppName":"a"})");
        launcherctl_test::WriteFile(Temp("file"), "data");
    }
    // Builds the path of a name inside the folder without creating anything, e.g. Temp("out") for
    // the output the tests check is never written.
    std::string Temp(const std::string& name) const { return (folder_ / name).string(); }
    // The test's folder for $F in `text`.
    std::string Expand(std::string text) const {
        // Each pass replaces the first remaining "$F" with the folder path, so "-o $F/out" becomes
        // "-o <folder>/out"; text without "$F" comes back unchanged.
        for (std::size_t at; (at = text.find("$F")) != std::string::npos;)
            text.replace(at, 2, folder_.path().string());
        return text;
    }
    // `arguments` may name the test's folder as $F, its files as $F/NAME.
    ToolRun Launcherctl(const std::string& arguments) const {
        // The expanded words are handed over as one string, with no quoting of the folder path.
        return launcherctl_test::RunLauncherctlIn(folder_.path(), Expand(arguments));
    }

    // Named "launcherctl_cli" and alive for as long as the fixture, so each test starts from only
    // the two files SetUp writes.
    launcher::testing::ScratchFolder folder_{"launcherctl_cli"};
};

// Each case carries one option its command does not know, spread over pack, inspect, catalogue
// check, skin compile, album decode, serve and gate decode-header, so each command's own parser is
// reached.
TEST_F(LauncherctlCli, UnknownOptionsAreRefusedWithTheCommandsUsage) {
    const struct {
        const char* arguments;
        const char* option;
        const char* command;
    } cases[] = {
        {"pack --launcher $F/file --config $F/config.json --skn $F/file -o $F/out", "--skn",
         "pack"},
        {"pack --launcher $F/file --config $F/config.json -o $F/out --force --bogus", "--bogus",
         "pack"},
        {"inspect $F/file --bogus", "--bogus", "inspect"},
        {"inspect -x $F/file", "-x", "inspect"},
        {"catalogue check --modinfo $F/file --srvlst $F/file", "--srvlst", "catalogue check"},
        {"skin compile $F/file -o $F/out --asset $F", "--asset", "skin compile"},
        {"album decode $F -o $F/out --rows 3", "--rows", "album decode"},
        {"serve --http 127.0.0.1:0 --root $F --throtle 5", "--throtle", "serve"},
        {"gate decode-header ABCDEFGHIJKLMNOP --keys x", "--keys", "gate decode-header"},
    };
    for (const auto& c : cases) {
        const ToolRun run = Launcherctl(c.arguments);
        // Status 2 is what every usage error in this file returns; failures while running, as in
        // FileErrorsGiveTheSystemsReason, return 1.
        EXPECT_EQ(run.status, 2) << c.arguments;
        EXPECT_TRUE(Has(run.err, std::string("unknown option ") + c.option)) << run.err;
        // The usage must be that of the command named, e.g. "usage: launcherctl catalogue check"
        // for --srvlst, not the general command list.
        EXPECT_TRUE(Has(run.err, std::string("usage: launcherctl ") + c.command)) << run.err;
        // Several cases also pass -o $F/out, so this shows the refusal comes before any output is
        // written; no case ever creates out, so checking after each one stays valid.
        EXPECT_FALSE(fs::exists(Temp("out"))) << c.arguments;
    }
}

// A misspelt command, subcommand or option is named with the nearest known one; words the usage
// has no place for are refused rather than ignored.
TEST_F(LauncherctlCli, MistypedWordsAreNamedWithTheNearestName) {
    const struct {
        const char* arguments;
        const char* message;
    } cases[] = {
        {"pakc", "launcherctl: unknown command 'pakc' (did you mean 'pack'?)"},
        {"catalog check --url x", "unknown command 'catalog' (did you mean 'catalogue check'?)"},
        {"skin chek $F/file", "launcherctl skin: unknown subcommand 'chek' (did you mean 'skin "
                              "check'?)"},
        {"skin", "launcherctl skin: missing subcommand"},
        {"pack --strct", "launcherctl pack: unknown option --strct (did you mean --strict?)"},
        {"skin check $F/file $F/config.json", "unexpected argument '"},
        {"inspect $F/file extra", "launcherctl inspect: unexpected argument 'extra'"},
    };
    // Each message is matched as a substring of standard error; "skin check $F/file
    // $F/config.json" is matched only up to the opening quote, because the word refused is an
    // expanded folder path.
    for (const auto& c : cases) {
        const ToolRun run = Launcherctl(c.arguments);
        EXPECT_EQ(run.status, 2) << c.arguments;
        EXPECT_TRUE(Has(run.err, c.message)) << c.arguments << "\n" << run.err;
    }
}

// A missing argument is named as the usage writes it.
TEST_F(LauncherctlCli, MissingArgumentsAreNamedAsTheUsageWritesThem) {
    const struct {
        const char* arguments;
        const char* message;
    } cases[] = {
        {"skin compile $F/file", "missing -o"},
        {"album encode --width 4 -o $F/out", "missing FILE"},
        {"album decode -o $F/out", "missing DIR"},
        {"packages publish --version 1", "missing DIR"},
    };
    // The names match the placeholders in the usage: -o for skin compile's output, FILE for album
    // encode, DIR for album decode and packages publish.
    for (const auto& c : cases) {
        const ToolRun run = Launcherctl(c.arguments);
        EXPECT_EQ(run.status, 2) << c.arguments;
        EXPECT_TRUE(Has(run.err, c.message)) << c.arguments << "\n" << run.err;
    }
}

// Help asked for, by `help`, `-h` or `--help`, exits 0 and prints on standard output; `help
// nosuch` and no arguments at all exit 2 and print on standard error.
TEST_F(LauncherctlCli, HelpShowsOneCommandsUsageAndVersionTheVersion) {
    const struct {
        const char* arguments;
        int status;
        std::vector<std::string> shown;  // on standard output, or on standard error for status 2
    } cases[] = {
        {"help pack", 0, {"usage: launcherctl pack --launcher BIN", "\n  --no-skin  "}},
        {"pack --help", 0, {"usage: launcherctl pack --launcher BIN"}},
        {"pack -h", 0, {"usage: launcherctl pack --launcher BIN"}},
        {"skin -h", 0, {"launcherctl skin compile", "launcherctl skin decompile"}},
        {"-h", 0, {"commands:", "  serve "}},
        {"help skin compile", 0, {"usage: launcherctl skin compile FORM.txt"}},
        {"skin --help", 0, {"launcherctl skin compile", "launcherctl skin decompile"}},
        {"help", 0, {"commands:", "  serve "}},
        {"help nosuch", 2, {"unknown command 'nosuch'"}},
        {"", 2, {"commands:"}},
    };
    for (const auto& c : cases) {
        const ToolRun run = Launcherctl(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments;
        // The stream checked follows the status: out for 0, err for 2.
        for (const std::string& text : c.shown)
            EXPECT_TRUE(Has(c.status == 0 ? run.out : run.err, text)) << c.arguments << run.err;
    }
    const ToolRun version = Launcherctl("--version");
    EXPECT_EQ(version.status, 0);
    // regex_match must cover the whole output, so the version line must be the only line, e.g.
    // "launcherctl 1.2.3\n".
    EXPECT_TRUE(std::regex_match(version.out, std::regex("launcherctl \\d+\\.\\d+\\.\\d+\n")))
        << version.out;
}

// Every option a usage names is explained in that command's help, so the manual page made
// from `help --all` describes each one.
TEST_F(LauncherctlCli, EachCommandsHelpDescribesEachOption) {
    const ToolRun all = Launcherctl("help --all");
    ASSERT_EQ(all.status, 0) << all.err;
    // An option word starts the text or follows whitespace, '[' or '|', and ends at whitespace,
    // ']', '|' or the end; only long options and -o are picked, so "[--force]" gives --force and
    // "--launcher BIN" gives --launcher.
    const std::regex option_word(R"((?:^|[\s\[|])(--[a-z0-9-]+|-o)(?=[\s\]|]|$))");
    std::size_t commands = 0;
    // Blocks are cut at each "\nusage: launcherctl "; for the last one next is npos, so substr
    // takes the rest and the loop ends, and a usage at the very start of the output, with no
    // newline before it, is not counted.
    for (std::size_t at = all.out.find("\nusage: launcherctl "); at != std::string::npos;) {
        const std::size_t next = all.out.find("\nusage: launcherctl ", at + 1);
        const std::string block = all.out.substr(at + 1, next - at - 1);
        at = next;
        ++commands;
        // The usage is the block up to its first blank line; the option descriptions follow it.
        const std::string usage = block.substr(0, block.find("\n\n"));
        for (std::sregex_iterator it(usage.begin(), usage.end(), option_word), end; it != end;
             ++it) {
            // Described means a line of two spaces, the option and a space, the form "\n
            // --no-skin  " takes in `help pack`.
            const std::string line = "\n  " + (*it)[1].str() + ' ';
            EXPECT_TRUE(Has(block, line)) << (*it)[1] << " not described in:\n" << block;
        }
    }
    // More than 20 blocks shows the split found the commands; with no match at all the loop would
    // check nothing and pass.
    EXPECT_GT(commands, 20u) << all.out;
}

TEST_F(LauncherctlCli, FileErrorsGiveTheSystemsReason) {
    const struct {
        const char* arguments;
        const char* reason;
    } cases[] = {
        {"inspect $F/missing", "No such file or directory"},
        {"pack --launcher $F/missing --config $F/config.json -o $F/out",
         "No such file or directory"},
        {"catalogue check --modinfo $F", "Is a directory"},
        {"pack --launcher $F/file --config $F/config.json -o $F/none/out --force",
         "cannot write $F/none/out: No such file or directory"},
    };
    for (const auto& c : cases) {
        const ToolRun run = Launcherctl(c.arguments);
        EXPECT_EQ(run.status, 1) << c.arguments;
        // Expand fills the folder into the last reason, so the expected text is "cannot write
        // <folder>/none/out: ...".
        EXPECT_TRUE(Has(run.err, Expand(c.reason))) << c.arguments << '\n' << run.err;
    }
}

TEST_F(LauncherctlCli, ServeListensOnLoopbackAddressesOnly) {
    for (const char* service : {"--http", "--gate"}) {
        for (const char* host : {"0.0.0.0", "192.168.1.1", "localhost", "::1", "128.0.0.1"}) {
            const ToolRun run =
                Launcherctl(std::string("serve ") + service + ' ' + host + ":0 --root $F");
            EXPECT_EQ(run.status, 2) << service << ' ' << host;
            EXPECT_TRUE(Has(run.err, "not a loopback address")) << run.err;
        }
    }
}

TEST_F(LauncherctlCli, ServeSaysWhyItCannotListen) {
    // A port this test holds: serve's bind fails with "address in use".
    const int holder = ::socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 in the zeroed address lets the system choose a free port for the bind.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // length is both input and output of getsockname, which writes the chosen port back into
    // address.
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(::listen(holder, 1), 0);
    ASSERT_EQ(::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string where = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    for (const std::string service : {"--http", "--gate"}) {
        // The holder is listening, so both services meet a port in use and must exit 1 with the
        // system's reason.
        const ToolRun run = Launcherctl("serve " + service + ' ' + where + " --root $F");
        EXPECT_EQ(run.status, 1) << service;
        EXPECT_TRUE(Has(run.err, "cannot listen on " + where + ": Address already in use"))
            << run.err;
    }
    ::close(holder);
}

}  // namespace
