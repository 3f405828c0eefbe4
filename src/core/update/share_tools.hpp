#pragma once
// Update tools for items published on a net-disk share page: Prepare reads the page for the
// file's real address, DoDownload fetches that address like the HTTP tool.

#include <optional>
#include <string>

#include "core/profile/profile.hpp"
#include "core/update/update_tool.hpp"

namespace launcher::update {

// "[netdisk] share_host_2" and "[album] host" of the operator profile.
ShareServiceHosts ShareServiceHostsFrom(const profile::Profile& profile);

class TShareStoreUpdateTool : public TUpdateTool {
  public:
    void Prepare() override;
    // Without a resolved address: "<name>下载失败" and false.
    bool DoDownload() override;

  protected:
    using TUpdateTool::TUpdateTool;
    // The download address the share page leads to, not yet checked.
    virtual std::optional<std::string> Resolve(const std::string& page) = 0;

  private:
    std::string resolved_;  // empty until Prepare found an http(s) address
};

// Baidu net-disk: the page names the file's link itself.
class TBAIDUStoreUpdateTool final : public TShareStoreUpdateTool {
  public:
    TBAIDUStoreUpdateTool(const TUpdateItem& item, ToolServices& services)
        : TShareStoreUpdateTool(item, services) {}

  protected:
    std::optional<std::string> Resolve(const std::string& page) override;
};

// 360 net-disk: the page names the share, whose download document on the service host names
// the file's link.
class T360StoreUpdateTool final : public TShareStoreUpdateTool {
  public:
    T360StoreUpdateTool(const TUpdateItem& item, ToolServices& services)
        : TShareStoreUpdateTool(item, services) {}

  protected:
    std::optional<std::string> Resolve(const std::string& page) override;
};

}  // namespace launcher::update
