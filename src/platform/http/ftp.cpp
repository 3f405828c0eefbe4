// Http::FtpDownload: a whole file over FTP into a local file.
#include <fstream>

#include "platform/http/curl_transfer.hpp"
#include "platform/http/http.hpp"

namespace launcher::platform {

HttpResult Http::FtpDownload(const std::string& url, const std::filesystem::path& target,
                             const ProgressCallback& progress, std::int64_t max_bytes) const {
    CurlTransfer transfer(options_, url);
    transfer.SetTimeout(std::chrono::milliseconds(0), options_.stall_timeout);
    // Replaces the constructor's http,https list, so only ftp and ftps addresses run here;
    // redirects are turned off as well.
    curl_easy_setopt(transfer.Handle(), CURLOPT_PROTOCOLS_STR, "ftp,ftps");
    curl_easy_setopt(transfer.Handle(), CURLOPT_FOLLOWLOCATION, 0L);
    // Truncated before the transfer starts, so a failed transfer leaves the file empty or partly
    // written.
    std::ofstream file(target, std::ios::binary | std::ios::trunc);
    TransferProgress counts;
    std::string sink_error;
    transfer.SetBodySink([&](const char* data, std::size_t size) {
        // Asks libcurl for the size at the first piece; it stays -1 when the server named none.
        if (counts.done == 0) {
            curl_off_t length = -1;
            curl_easy_getinfo(transfer.Handle(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            counts.total = length;
        }
        // With a limit of 1000, 900 bytes written and a 200-byte piece, 1100 exceeds it and the
        // file keeps 900 bytes.
        if (max_bytes > 0 && counts.done + static_cast<std::int64_t>(size) > max_bytes) {
            sink_error = OverLimitText(max_bytes);
            return false;
        }
        file.write(data, static_cast<std::streamsize>(size));
        if (!file) {
            sink_error = "cannot write " + target.string();
            return false;
        }
        counts.done += static_cast<std::int64_t>(size);
        if (progress)
            progress(counts);
        return true;
    });
    HttpResult result = transfer.Perform(sink_error);
    // The limit is recognised by comparing the sink's reason with the limit's text.
    result.over_limit = sink_error == OverLimitText(max_bytes);
    file.close();
    // Only a transfer that otherwise succeeded reports a failed final flush.
    if (result.error.empty() && !file)
        result.error = "cannot write " + target.string();
    return result;
}

}  // namespace launcher::platform
