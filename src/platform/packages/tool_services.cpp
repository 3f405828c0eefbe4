/*
 * Implements the update tools' ToolServices with Http for pages and downloads, UnpackForUpdate for
 * archives, and the user temporary-folder helpers. The cancel flag and proxy are written into
 * options_ once at construction, and every request reuses them, unlike the package services, which
 * attach the flag per call.
 */
#include "platform/packages/tool_services.hpp"

#include "core/profile/profile.hpp"
#include "core/update/share_tools.hpp"
#include "platform/packages/package_services.hpp"
#include "platform/store/user_temp.hpp"

namespace launcher::platform {

CurlToolServices::CurlToolServices(std::string zip_codepage, const std::atomic<bool>* cancel,
                                   net::ProxyRoute proxy, update::ShareServiceHosts hosts)
    : zip_codepage_(std::move(zip_codepage)), hosts_(std::move(hosts)) {
    options_.cancel = cancel;
    options_.proxy = std::move(proxy);
}

update::ShareServiceHosts CurlToolServices::DefaultHosts() {
    return update::ShareServiceHostsFrom(profile::Profile::Embedded());
}

std::optional<std::string> CurlToolServices::FetchPage(const std::string& url) {
    HttpResult result = Http(options_).Get(url);
    // Only status 200 counts. A 204 or 206 answer also gives nothing.
    if (!result.error.empty() || result.status != 200)
        return std::nullopt;
    return std::move(result.body);
}

std::string CurlToolServices::Fetch(const std::string& url, update::FetchScheme scheme,
                                    const std::filesystem::path& file,
                                    const update::TransferProgressFn& progress,
                                    std::int64_t max_bytes) {
    const auto forward = [&progress](const TransferProgress& p) {
        if (progress)
            progress(p.done, p.total);
    };
    const Http http(options_);
    HttpResult result;
    // The FTP path takes a progress callback and a size limit directly. The HTTP path sets no
    // resume, so each fetch starts from scratch.
    if (scheme == update::FetchScheme::kFtp) {
        result = http.FtpDownload(url, file, forward, max_bytes);
    } else {
        DownloadOptions download;
        download.on_progress = forward;
        download.max_bytes = max_bytes;
        result = http.Download(url, file, download);
    }
    // An empty string means success, and any other text is the failure.
    if (result.Ok())
        return {};
    // An over-limit failure becomes the fixed kOverLimitError text, which callers can recognize.
    if (result.over_limit)
        return std::string(update::kOverLimitError);
    return result.error.empty() ? "status " + std::to_string(result.status) : result.error;
}

update::UnpackOutcome CurlToolServices::Unpack(const std::filesystem::path& archive,
                                               const std::filesystem::path& folder) {
    // No progress callback is passed here.
    return UnpackForUpdate(archive, folder, zip_codepage_, {}, options_.cancel);
}

std::filesystem::path CurlToolServices::NewTempFile() {
    return NewUserTempFile();
}

std::filesystem::path CurlToolServices::NewTempFolderName() {
    return NewUserTempFolderName();
}

}  // namespace launcher::platform
