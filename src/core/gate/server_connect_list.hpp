#pragma once
// The cache of resolved gate endpoints behind the server tree. An entry is made the first time
// a host is chosen and is never refreshed or removed: it keeps the port it was made with, and
// a resolved address for as long as the process lives.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace launcher::gate {

struct TServerConnectInfo {
    std::string FDomain;  // host text as configured (name or dotted address)
    std::string FIP;      // dotted IPv4 address; empty until a look-up succeeds
    std::int32_t FPort = 0;
    bool FConnect = false;          // a look-up has been tried
    std::int32_t FLastConnect = 0;  // milliseconds since boot at the last look-up
};

class TServerConnectList {
  public:
    // A new entry for `domain`, appended; the reference stays valid as long as the list.
    TServerConnectInfo& AddDomain(std::string_view domain);
    // The first entry whose FDomain or FIP equals `address` exactly, or nothing.
    TServerConnectInfo* GetServer(std::string_view address);

  private:
    std::vector<std::unique_ptr<TServerConnectInfo>> FList;
};

// Host name to the dotted IPv4 address to connect to; empty when the look-up fails.
using HostResolver = std::function<std::string(const std::string& host)>;

// Records the outcome of a look-up of the entry's host: the address (empty when the look-up
// failed, so the next choice tries again), that a look-up was made, and when.
void RecordLookup(TServerConnectInfo& entry, const std::string& address);

// Milliseconds since boot, wrapping as the 32-bit tick count does.
std::int32_t TickCount();

}  // namespace launcher::gate
