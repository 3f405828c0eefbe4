// Feeds arbitrary bytes as the published version document and the client's copy of it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/update/upgrade_plan.hpp"
#include "core/update/version_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t split = bytes.find('\n');
    launcher::update::UpgradeFacts facts;
    facts.game_exe_present = size % 2 == 0;
    facts.remote_document = bytes.substr(0, split);
    if (split != std::string::npos)
        facts.local_document = bytes.substr(split + 1);
    const auto plan = launcher::update::PlanUpgrade(facts);
    if (plan.jobs.size() > 2)
        std::abort();
    for (const auto& job : plan.jobs) {
        if (job.digest && job.digest->hex.size() != 32 && job.digest->hex.size() != 64)
            std::abort();
    }
    launcher::update::CheckVersionNeedUpate(bytes.substr(0, size / 2), bytes.substr(size / 2));
    return 0;
}
