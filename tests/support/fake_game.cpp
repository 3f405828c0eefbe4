// A stand-in for the game client: records its arguments, its working directory and the bytes of
// the env.json it finds there, as one JSON object in the file named by FAKE_GAME_RECORD (or on
// standard output).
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
        std::ofstream(target) << record.dump(2) << '\n';
    } else {
        std::cout << record.dump(2) << '\n';
    }
    return 0;
}
