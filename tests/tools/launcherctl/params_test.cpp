// launcherctl params decode on a record enciphered as the game start does it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include "core/launch/params_cipher.hpp"
#include "core/launch/start_game_params.hpp"
#include "core/profile/profile.hpp"
#include "run_launcherctl.hpp"

namespace {

using namespace launcher::launch;

// Merges standard error into `out`, so failure messages show the tool's diagnostics, and a
// successful decode must print nothing but the JSON.
launcherctl_test::ToolResult RunLauncherctl(const std::string& arguments) {
    return launcherctl_test::RunLauncherctl(arguments, /*merge_errors=*/true);
}

TEST(ParamsDecode, PrintsTheRecordAsJson) {
    const auto& profile = launcher::profile::Profile::Embedded();
    const TStartGameParams params =
        MakeStartGameParams({"一区 Server", "10.0.0.8", "K3Y", 7100}, {"res"}, {});
    // Encodes the record with the profile's ANSI codepage, then enciphers it with the
    // game_param_password from the profile's blowfish section.
    const std::string text =
        EncipherStartGameParams(EncodeStartGameParams(params, profile.AnsiCodepage()),
                                profile.Require("blowfish", "game_param_password"));
    const auto [status, out] = RunLauncherctl("params decode " + text);
    ASSERT_EQ(status, 0) << out;
    const auto json = nlohmann::json::parse(out);
    EXPECT_EQ(json["ServerName"], "一区 Server");
    EXPECT_EQ(json["ServerAddress"], "10.0.0.8");
    EXPECT_EQ(json["ServerKey"], "K3Y");
    EXPECT_EQ(json["ServerPort"], 7100);
    // The folder comes back with a trailing backslash added.
    EXPECT_EQ(json["ResFolder"], "res\\");
    EXPECT_EQ(json["Marker"], 0x4201);
    EXPECT_EQ(json["FixedValue"], 9);

    // Text that does not decode to a record exits 1; a missing argument exits 2.
    EXPECT_EQ(RunLauncherctl("params decode bm90IGEgcmVjb3Jk").status, 1);
    EXPECT_EQ(RunLauncherctl("params decode").status, 2);
}

}  // namespace
