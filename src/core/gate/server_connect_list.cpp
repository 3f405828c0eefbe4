/*
 * Keeps gate endpoint entries as unique pointers in a vector, so references handed out by
 * AddDomain survive later appends. GetServer searches the entries linearly, and RecordLookup
 * stamps an entry with TickCount.
 */
#include "core/gate/server_connect_list.hpp"

#include <chrono>

namespace launcher::gate {

TServerConnectInfo& TServerConnectList::AddDomain(std::string_view domain) {
    auto entry = std::make_unique<TServerConnectInfo>();
    entry->FDomain = std::string(domain);
    FList.push_back(std::move(entry));
    return *FList.back();
}

TServerConnectInfo* TServerConnectList::GetServer(std::string_view address) {
    for (const auto& entry : FList) {
        if (entry->FDomain == address || entry->FIP == address)
            return entry.get();
    }
    return nullptr;
}

void RecordLookup(TServerConnectInfo& entry, const std::string& address) {
    entry.FIP = address;
    entry.FConnect = true;
    entry.FLastConnect = TickCount();
}

std::int32_t TickCount() {
    const auto since_boot = std::chrono::steady_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since_boot).count();
    // Passing through uint32 keeps only the low 32 bits, so the value wraps like a 32-bit tick
    // counter: 2^32 + 5 ms reads as 5.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(ms));
}

}  // namespace launcher::gate
