/*
 * Tells whether the launcher runs in local mode, fills the fixed local test servers and runs the
 * catalogue fetch with its fallbacks. The fetch walks the three addresses in order and stops at
 * the first whose body is received and accepted. apply is called only when get returned a body.
 */
#include "core/app/catalogue_retrieval.hpp"

namespace launcher::app {

bool IsLocalMode(const std::string& main_address) {
    return main_address.empty() || main_address == kLocalModeWord;
}

void AddLocalTestServers(catalogue::TServerList& servers) {
    for (const char* host : {"127.0.0.1", "192.168.0.1", "192.168.1.1"}) {
        catalogue::TServerItem& item = servers.Add();
        item.GroupName = "本地测试";
        item.DisplayName = std::string("本地测试(") + host + ":7000)";
        item.Host = host;
        item.Port = 7000;
        item.ImageIndex = 1;
    }
}

bool FetchModInfoWithFallbacks(const std::array<std::string, 3>& addresses,
                               const CatalogueFetch& fetch) {
    static const char* const kAfterFailure[] = {
        "获取主服务器列表信息失败,正在尝试获取1号备用列表",
        "获取1号备用服务器列表信息失败,正在尝试获取2号备用列表",
        "无法获取服务器列表...",
    };
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        if (!addresses[i].empty()) {
            // A failed request and a rejected body are treated alike: both fall through to this
            // address's message.
            if (const auto body = fetch.get(addresses[i]); body && fetch.apply(*body)) return true;
        }
        // The message printed has the same index as the failed address, so when all three fail,
        // all three lines are printed, the last saying that no list could be obtained. An empty
        // address skips the request but still prints its line.
        fetch.print(kAfterFailure[i]);
    }
    return false;
}

}  // namespace launcher::app
