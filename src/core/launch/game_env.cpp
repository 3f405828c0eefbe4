/*
 * Turns GameEnv into the JSON text of env.json and writes it, enciphered with the env.json key,
 * into the client directory. GameResolutionText supplies the resolution member, and WriteGameEnv
 * checks that the file can exist before writing.
 */
#include "core/launch/game_env.hpp"

#include <algorithm>
#include <fstream>

#include <nlohmann/json.hpp>

#include "core/config/xxtea.hpp"

namespace launcher::launch {

std::string GameResolutionText(std::string_view resolution) {
    // Example: "1366*768" becomes "1366x768", and an empty text becomes "1024x768".
    std::string text(resolution.empty() ? std::string_view("1024*768") : resolution);
    std::replace(text.begin(), text.end(), '*', 'x');
    return text;
}

std::string GameEnvJson(const GameEnv& env) {
    // ordered_json keeps members in insertion order, so the text lists them as assigned below
    // rather than sorted.
    nlohmann::ordered_json json;
    json["channel"] = env.Channel;
    json["gm"] = env.GM;
    json["resolution"] = GameResolutionText(env.Resolution);
    json["serverId"] = env.ServerId;
    // Every file written carries oper_mode 1, whatever GameEnv holds.
    json["oper_mode"] = 1;
    json["modlist"] = env.ModList;
    json["signkey"] = env.SignKey;
    json["ResolutionIni"] = env.ResolutionIni;
    // Invalid UTF-8 from outside becomes U+FFFD instead of aborting the game start.
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool WriteGameEnv(const std::filesystem::path& mir_path, const GameEnv& env,
                  std::string_view env_key) {
    const std::filesystem::path path = mir_path / "env.json";
    // The temporary stream creates an empty file and closes at once. When the folder is missing it
    // fails without an error, which the second exists() check catches.
    if (!std::filesystem::exists(path))
        std::ofstream(path, std::ios::binary);
    if (!std::filesystem::exists(path))
        return false;
    config::WriteEncryptedFile(path.string(), GameEnvJson(env), env_key);
    return true;
}

}  // namespace launcher::launch
