// params decode: the game parameter record as the game client receives it, shown as JSON so
// operators can check what their client gets.
#include <iostream>
#include <nlohmann/json.hpp>

#include "command.hpp"
#include "core/launch/params_cipher.hpp"
#include "core/launch/start_game_params.hpp"

namespace launcherctl {

namespace {

namespace launch = launcher::launch;

// ordered_json keeps the keys in the listed order in the output instead of sorting them.
nlohmann::ordered_json ParamsJson(const launch::TStartGameParams& p) {
    return {{"ServerName", p.ServerName},
            {"ServerAddress", p.ServerAddress},
            {"ServerKey", p.ServerKey},
            {"Marker", p.Marker},
            {"ResFolder", p.ResFolder},
            {"ServerPort", p.ServerPort},
            {"FullScreen", p.FullScreen},
            {"VerticalSync", p.VerticalSync},
            {"Do3D", p.Do3D},
            {"EnabledMini", p.EnabledMini},
            {"ScreenWidth", p.ScreenWidth},
            {"ScreenHeight", p.ScreenHeight},
            {"NewInterface", p.NewInterface},
            {"ClientType", p.ClientType},
            {"AutoClientType", p.AutoClientType},
            {"FixedValue", p.FixedValue},
            {"AssistantKind", p.AssistantKind},
            {"ReservedText", p.ReservedText}};
}

int Decode(const Args& args) {
    const auto& profile = args.Profile();
    // The argument is deciphered with the profile's game parameter password, and the record's text
    // fields are then decoded with the profile's ANSI code page.
    const launcher::Bytes record = launch::DecipherStartGameParams(
        args.Positional(0, "TEXT"), profile.Require("blowfish", "game_param_password"));
    const auto params = launch::DecodeStartGameParams(record, profile.AnsiCodepage());
    // Uses an indent of two and keeps non-ASCII characters as they are. Invalid UTF-8 is replaced
    // with U+FFFD instead of making dump throw, so a field in the wrong code page still prints.
    std::cout << ParamsJson(params).dump(2, ' ', false, nlohmann::json::error_handler_t::replace)
              << '\n';
    return 0;
}

// Registered at static initialisation; the bool only triggers the call.
const bool registered = RegisterCommand(
    {"params decode",
     "TEXT",
     "Prints the game parameter record the launcher passes to the game client, as JSON.",
     {{"TEXT", "the game client's enciphered argument"}},
     Decode});

}  // namespace

}  // namespace launcherctl
