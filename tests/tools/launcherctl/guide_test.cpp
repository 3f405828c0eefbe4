// The README's operator's guide is run as written: its shell examples one after another in a
// folder of their own, and every mod information example is checked strictly.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "run_launcherctl.hpp"
#include "support/scratch_folder.hpp"

namespace {

namespace fs = std::filesystem;
using launcherctl_test::ShellQuote;

// One fenced block from the README; language is whatever followed the fence.
struct Example {
    std::string language;  // "sh" or "json"
    std::string text;
};

std::vector<Example> Examples(const std::string& markdown) {
    std::vector<Example> examples;
    // Only sh and json fences are taken, and the body runs lazily up to the next ```, so other
    // languages are skipped.
    const std::regex fence("```(sh|json)\n([\\s\\S]*?)```");
    for (std::sregex_iterator it(markdown.begin(), markdown.end(), fence), end; it != end; ++it)
        examples.push_back({(*it)[1], (*it)[2]});
    return examples;
}

// From "\n## heading" up to the next "\n## "; for the last section end is npos and the rest is
// kept, and a missing heading gives "".
std::string Section(const std::string& markdown, const std::string& heading) {
    const std::size_t start = markdown.find("\n## " + heading);
    const std::size_t end = markdown.find("\n## ", start + 1);
    return start == std::string::npos ? "" : markdown.substr(start, end - start);
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that contains `from` is not
    // replaced again.
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The installed paths become the build's programs and the source tree is this one; getting the
// source, the release build and the package installation (step 1) are left to scripts/package;
// a server runs for a moment on free ports.
std::string Runnable(std::string line, const fs::path& bin) {
    // Lines starting with these prefixes become "", without even a newline.
    for (const char* skipped : {"git ", "(cd game-launcher", "sudo "}) {
        if (line.starts_with(skipped))
            return "";
    }
    line = ReplaceAll(line, "/usr/lib/game-launcher/", bin.string() + "/");
    line = ReplaceAll(line, "/usr/share/game-launcher/", LAUNCHER_SOURCE_DIR "/");
    line = ReplaceAll(line, "game-launcher/profiles/", LAUNCHER_SOURCE_DIR "/profiles/");
    // Serve lines get port 0 and a timeout that sends SIGINT after 2 seconds; --preserve-status
    // passes on serve's own exit status.
    if (line.rfind("launcherctl serve ", 0) == 0) {
        line = std::regex_replace(line, std::regex("127\\.0\\.0\\.1:[0-9]+"), "127.0.0.1:0");
        line = "timeout --preserve-status -s INT 2 " + line;
    }
    return line + "\n";
}

// Read once, when the file's statics are set up.
const std::string kReadme = launcherctl_test::ReadFile(LAUNCHER_SOURCE_DIR "/README.md");

TEST(OperatorsGuide, ShellExamplesRunInOrder) {
    const launcher::testing::ScratchFolder folder("guide");
    const fs::path bin = folder / "bin";
    fs::create_directories(bin);
    // bin comes first on PATH, so the guide's bare names reach these links.
    fs::create_symlink(LAUNCHERCTL, bin / "launcherctl");
    fs::create_symlink(LAUNCHER_BASE_FIXTURE, bin / "launcher");
    fs::create_symlink(SKIN_ART, bin / "skin_art");
    // Step 5 has the reader copy their game client here; everything else the guide makes.
    fs::create_directories(folder / "work" / "client");
    launcherctl_test::WriteFile(folder / "work" / "client" / "Game.exe", "game");

    // set -e stops at the first failing command and -x echoes each one, so the output shows where
    // the guide broke.
    std::string script = "set -ex\nexport PATH=" + ShellQuote(bin.string()) +
                         ":$PATH QT_QPA_PLATFORM=offscreen\ncd " +
                         ShellQuote((folder / "work").string()) + "\n";
    int blocks = 0;
    for (const Example& example : Examples(Section(kReadme, "Operator's guide"))) {
        // Every fence in the guide section must be sh.
        ASSERT_EQ(example.language, "sh") << "the guide's examples are commands:\n" << example.text;
        std::size_t start = 0;
        // Only lines ending in a newline are taken; a body's last line has one when the closing
        // fence starts a line of its own.
        for (std::size_t end; (end = example.text.find('\n', start)) != std::string::npos;
             start = end + 1)
            script += Runnable(example.text.substr(start, end - start), bin);
        ++blocks;
    }
    // At least six blocks shows the section was found; a missing heading would give an empty
    // script.
    ASSERT_GE(blocks, 6);
    launcherctl_test::WriteFile(folder / "guide.sh", script);
    const auto run =
        launcherctl_test::RunCommand("bash " + ShellQuote((folder / "guide.sh").string()) + " 2>&1");
    EXPECT_EQ(run.status, 0) << run.out;
}

TEST(OperatorsGuide, JsonExamplesParseAndModInformationChecksCleanly) {
    const launcher::testing::ScratchFolder folder("guide_json");
    int modinfo = 0;
    for (const Example& example : Examples(kReadme)) {
        if (example.language != "json")
            continue;
        // Parsed without exceptions; bad JSON yields a discarded value, which the next line
        // reports.
        const auto document = nlohmann::json::parse(example.text, nullptr, false);
        ASSERT_FALSE(document.is_discarded()) << example.text;
        // Only documents with modData go to catalogue check; other JSON only has to parse.
        if (!document.contains("modData"))
            continue;
        launcherctl_test::WriteFile(folder / "mod.json", example.text);
        const auto run = launcherctl_test::RunLauncherctlIn(
            folder.path(), "catalogue check --strict --modinfo " + ShellQuote(folder / "mod.json"));
        EXPECT_EQ(run.status, 0) << example.text << "\n" << run.err;
        ++modinfo;
    }
    // At least one mod information example must exist, or the loop would have checked nothing.
    EXPECT_GE(modinfo, 1);
}

}  // namespace
