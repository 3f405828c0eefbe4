// Driver for builds without libFuzzer: feeds every seed file, every prefix of it and a bounded
// number of byte-flipped variants to the fuzz entry point.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void Feed(const std::vector<std::uint8_t>& input) {
    LLVMFuzzerTestOneInput(input.data(), input.size());
}

void Exercise(const std::vector<std::uint8_t>& seed, std::mt19937& rng) {
    for (std::size_t n = 0; n <= seed.size(); n += 1 + seed.size() / 64) {
        Feed(std::vector<std::uint8_t>(seed.begin(), seed.begin() + static_cast<long>(n)));
    }
    Feed(seed);
    for (int round = 0; round < 200 && !seed.empty(); ++round) {
        auto variant = seed;
        for (int flips = 1 + static_cast<int>(rng() % 4); flips > 0; --flips) {
            variant[rng() % variant.size()] = static_cast<std::uint8_t>(rng());
        }
        Feed(variant);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::mt19937 rng(12345);
    int seeds = 0;
    for (int i = 1; i < argc; ++i) {
        // A corpus folder that is missing (a renamed target) would replay nothing and pass.
        if (!std::filesystem::is_directory(argv[i])) {
            std::fprintf(stderr, "%s: no corpus folder %s\n", argv[0], argv[i]);
            return 1;
        }
        for (const auto& entry : std::filesystem::directory_iterator(argv[i])) {
            std::ifstream file(entry.path(), std::ios::binary);
            std::vector<std::uint8_t> seed{std::istreambuf_iterator<char>(file), {}};
            Exercise(seed, rng);
            ++seeds;
        }
    }
    Feed({});
    std::printf("replayed %d seeds\n", seeds);
    if (seeds == 0) {
        std::fprintf(stderr, "%s: no seeds to replay\n", argv[0]);
        return 1;
    }
    return 0;
}
