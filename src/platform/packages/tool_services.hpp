#pragma once
// The update tools' services over libcurl, libarchive and the user's temporary folder.

#include <atomic>
#include <string>

#include "core/update/tool_services.hpp"
#include "platform/http/http.hpp"

namespace launcher::platform {

class CurlToolServices : public update::ToolServices {
  public:
    // `zip_codepage`: the profile's ANSI code page. `cancel` ends a running transfer. `proxy`:
    // which proxy transfers go through. `hosts`: the share and album service hosts, by default
    // those of the compiled-in profile.
    CurlToolServices(std::string zip_codepage, const std::atomic<bool>* cancel,
                     net::ProxyRoute proxy = {}, update::ShareServiceHosts hosts = DefaultHosts());

    std::string Fetch(const std::string& url, update::FetchScheme scheme,
                      const std::filesystem::path& file,
                      const update::TransferProgressFn& progress,
                      std::int64_t max_bytes) override;
    std::optional<std::string> FetchPage(const std::string& url) override;
    update::ShareServiceHosts ServiceHosts() const override { return hosts_; }
    update::UnpackOutcome Unpack(const std::filesystem::path& archive,
                                 const std::filesystem::path& folder) override;
    std::filesystem::path NewTempFile() override;
    std::filesystem::path NewTempFolderName() override;

  private:
    static update::ShareServiceHosts DefaultHosts();

    std::string zip_codepage_;
    update::ShareServiceHosts hosts_;
    HttpOptions options_;
};

}  // namespace launcher::platform
