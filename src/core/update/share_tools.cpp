/*
 * Share-page tools turn an item's page into a download address in Prepare and hand it to the plain
 * HTTP transfer in DoDownload. The two subclasses differ only in how Resolve reads the page.
 * Prepare must run first, since only it fills resolved_.
 */
#include "core/update/share_tools.hpp"

#include "core/update/share_pages.hpp"

namespace launcher::update {

ShareServiceHosts ShareServiceHostsFrom(const profile::Profile& profile) {
    // Each value is empty when its key is absent. An empty share host makes T360StoreUpdateTool
    // resolve nothing.
    return {profile.Get("netdisk", "share_host_2", ""), profile.Get("album", "host", "")};
}

void TShareStoreUpdateTool::Prepare() {
    // Cleared first, so a repeated Prepare that fails never reuses an earlier address.
    resolved_.clear();
    const auto page = Services().FetchPage(UpdateItem().Url);
    if (!page)
        return;
    // The address comes from an outside page: only a web address is followed.
    if (auto address = Resolve(*page); address && IsWebAddress(*address))
        resolved_ = std::move(*address);
}

bool TShareStoreUpdateTool::DoDownload() {
    if (resolved_.empty()) {
        PrintError(UpdateItem().FileName + "下载失败");
        return false;
    }
    return Transfer(resolved_, FetchScheme::kHttp);
}

std::optional<std::string> TBAIDUStoreUpdateTool::Resolve(const std::string& page) {
    return BaiduShareLink(page);
}

std::optional<std::string> T360StoreUpdateTool::Resolve(const std::string& page) {
    const auto share = Share360Of(page);
    const std::string host = Services().ServiceHosts().share_360;
    if (!share || host.empty())
        return std::nullopt;
    // Both values come from the outside page, so they are percent-encoded before going into the
    // query.
    const auto document = Services().FetchPage(
        "http://" + host + "/share/downloadfile?nid=" + EncodeUrlPart(share->node_id) +
        "&shorturl=" + EncodeUrlPart(share->short_url));
    if (!document)
        return std::nullopt;
    return Share360DownloadUrl(*document);
}

}  // namespace launcher::update
