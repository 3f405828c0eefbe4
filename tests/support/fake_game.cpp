// A stand-in for the game client: records its arguments, its working directory and the bytes of
// the env.json it finds there, as one JSON object in the file named by FAKE_GAME_RECORD (or on
// standard output). The file appears whole.
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

int main(int argc, char** argv) {
    nlohmann::json record;
    record["argv"] = std::vector<std::string>(argv, argv + argc);
    record["cwd"] = std::filesystem::current_path().string();
    std::ifstream env("env.json", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(env), {}};
    std::string hex;
    for (unsigned char c : bytes) {
        static constexpr char kDigits[] = "0123456789abcdef";
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
    }
    record["env_json_hex"] = hex;
    const char* target = std::getenv("FAKE_GAME_RECORD");
    if (target && *target) {
        // Written whole under another name first: a test that sees the file reads all of it.
        const std::string partial = std::string(target) + ".part";
        std::ofstream(partial) << record.dump(2) << '\n';
        std::filesystem::rename(partial, target);
    } else {
        std::cout << record.dump(2) << '\n';
    }
    return 0;
}
