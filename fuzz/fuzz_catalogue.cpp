// Feeds arbitrary bytes to both catalogue documents and through the character substitution.
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include "core/catalogue/server_info.hpp"
#include "core/catalogue/substitution.hpp"
#include "core/common/error.hpp"

namespace {

namespace catalogue = launcher::catalogue;

void LoadBoth(const std::string& text) {
    catalogue::TServerInfo info;
    try {
        info.LoadModInfoFromJSONString(text);
    } catch (const launcher::FormatError&) {
    }
    try {
        info.LoadServerListFromJSONString(text);
    } catch (const launcher::FormatError&) {
    }
    // Every listed server came through the port and state checks.
    for (std::int32_t i = 0; i < info.ServerList().Count(); ++i) {
        if (info.ServerList().Items(i).ImageIndex != 1)
            std::abort();
    }
}

// Disguising never changes what the decoder reads.
void CheckSubstitution(const std::string& text, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::string disguised;
    try {
        disguised = catalogue::SubstitutionEncode(text, random);
    } catch (const launcher::FormatError&) {
        return;
    }
    if (catalogue::SubstitutionDecode(disguised) != catalogue::SubstitutionDecode(text)) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    LoadBoth(text);
    CheckSubstitution(text, static_cast<std::uint32_t>(size));
    return 0;
}
