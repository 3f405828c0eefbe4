#pragma once
// env.json, the game environment file in the client directory, enciphered with the env.json
// key (the profile's [envjson] key).

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace launcher::launch {

struct GameEnv {
    std::int32_t Channel = 0;   // nGMChannel
    std::int32_t GM = 0;        // nGMNum
    std::string Resolution;     // g_sResolution, e.g. "1366*768"; may be empty
    std::int32_t ServerId = 0;  // CurServerID
    std::string ModList;        // sGameAddress
    std::string SignKey;
    std::string ResolutionIni;  // full path of the settings file, in the game's path form
};

// "1024*768" when empty; every "*" becomes "x".
std::string GameResolutionText(std::string_view resolution);

// The JSON text with all eight members.
std::string GameEnvJson(const GameEnv& env);

// Creates env.json in the client directory when missing; when it still does not exist (the
// folder is missing) nothing is written and the result is false. Otherwise replaces the file
// with the enciphered JSON text and returns true; throws IoError when writing fails.
bool WriteGameEnv(const std::filesystem::path& mir_path, const GameEnv& env,
                  std::string_view env_key);

}  // namespace launcher::launch
