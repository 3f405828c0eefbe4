// Refusals of the game start, env.json and the command that starts the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "core/launch/game_command.hpp"
#include "core/launch/game_env.hpp"
#include "core/launch/start_check.hpp"

using namespace launcher::launch;
namespace fs = std::filesystem;

namespace {

// The first case fails every check but reports only the missing server choice, so a first value of
// 0 is tested first; a negative one passes. A missing Game.exe is an error line, and the other
// refusals are message boxes. The third value must stay below the fourth: 0 of 0 and 3 of 3 are
// refused, while 0 of 1 and 2 of 3 pass.
TEST(StartCheck, RefusalsInTheirOrder) {
    struct Case {
        StartConditions conditions;
        std::optional<RefusalReport> report;
        std::string text;
    };
    const Case cases[] = {
        {{0, false, 0, 0}, RefusalReport::kMessageBox, "请先选择游戏区！"},
        {{12, false, 0, 3}, RefusalReport::kErrorLine, "客户端文件“Game.exe”不存在，无法启动游戏"},
        {{12, true, 0, 0}, RefusalReport::kMessageBox, "不可打开更多的客户端！"},
        {{12, true, 3, 3}, RefusalReport::kMessageBox, "不可打开更多的客户端！"},
        {{12, true, 0, 1}, std::nullopt, ""},
        {{-4, true, 2, 3}, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        const auto refusal = CheckStartGame(c.conditions);
        ASSERT_EQ(refusal.has_value(), c.report.has_value()) << c.text;
        if (refusal) {
            EXPECT_EQ(refusal->report, *c.report);
            EXPECT_EQ(refusal->text, c.text);
        }
    }
    // The failure text appends the error code after "Error:".
    EXPECT_EQ(StartFailureText(2), "游戏启动失败.Error:2");
}

// An empty resolution defaults to 1024x768. A '*' separator is accepted and written as 'x'.
TEST(GameEnv, ResolutionText) {
    const std::pair<std::string, std::string> cases[] = {
        {"1366x768", "1366x768"}, {"", "1024x768"}, {"1920*1080", "1920x1080"}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(GameResolutionText(in), out);
}

// The empty resolution is written as 1024x768. oper_mode is always 1 and not taken from GameEnv,
// which is how seven fields make eight members.
TEST(GameEnv, JsonHoldsAllEightMembers) {
    const GameEnv env{7, 1001, "", 12, "http://mods/", "sign", "/tmp/我的 设置.ini"};
    const auto json = nlohmann::json::parse(GameEnvJson(env));
    EXPECT_EQ(json, nlohmann::json::parse(R"({"channel":7,"gm":1001,"resolution":"1024x768",
        "serverId":12,"oper_mode":1,"modlist":"http://mods/","signkey":"sign",
        "ResolutionIni":"/tmp/我的 设置.ini"})"));
}

// env.json is enciphered with the given key, so for a fixed key and content its first characters
// are fixed. A missing folder makes WriteGameEnv return false without creating the folder.
TEST(GameEnv, WrittenEncipheredIntoAnExistingFolderOnly) {
    const fs::path dir = fs::path(testing::TempDir()) / "game_env_client";
    fs::remove_all(dir);
    fs::create_directories(dir);
    ASSERT_TRUE(WriteGameEnv(dir, GameEnv{}, "f31odPyfBk"));
    std::ifstream file(dir / "env.json", std::ios::binary);
    const std::string content{std::istreambuf_iterator<char>(file), {}};
    EXPECT_EQ(content.substr(0, 8), "4meJnPyl");
    EXPECT_GT(content.size(), 8u);
    EXPECT_FALSE(WriteGameEnv(dir / "missing", GameEnv{}, "f31odPyfBk"));
    EXPECT_FALSE(fs::exists(dir / "missing"));
    fs::remove_all(dir);
}

// For a Windows image, Game.exe runs through the runner with its path in Z: drive form and
// backslashes. An empty runner falls back to "wine". A native binary runs directly. Both start in
// the client folder, with the parameter text as the last argument.
TEST(GameCommand, WindowsImageRunsThroughTheRunner) {
    const fs::path client = "/games/my client/";
    const GameCommand pe = PlanGameCommand(client, "PARAMS", true, "wine");
    EXPECT_EQ(pe.program, "wine");
    EXPECT_EQ(pe.argv,
              (std::vector<std::string>{"wine", "Z:\\games\\my client\\Game.exe", "PARAMS"}));
    EXPECT_EQ(pe.cwd, client);
    EXPECT_EQ(PlanGameCommand(client, "P", true, "").program, "wine");

    const GameCommand elf = PlanGameCommand(client, "PARAMS", false, "wine");
    EXPECT_EQ(elf.program, "/games/my client/Game.exe");
    EXPECT_EQ(elf.argv, (std::vector<std::string>{"/games/my client/Game.exe", "PARAMS"}));
    EXPECT_EQ(elf.cwd, client);
}

// The runner is windows_runner in the [launch] section, or "wine" when it is absent. ToRunnerPath
// resolves ".." before mapping the path onto Z:.
TEST(GameCommand, RunnerComesFromTheProfile) {
    using launcher::profile::Profile;
    EXPECT_EQ(WindowsRunner(Profile::Parse("[launch]\nwindows_runner = /opt/wine/bin/wine64\n")),
              "/opt/wine/bin/wine64");
    EXPECT_EQ(WindowsRunner(Profile::Parse("")), "wine");
    EXPECT_EQ(ToRunnerPath("/a/../b/c.ini"), "Z:\\b\\c.ini");
}

}  // namespace
