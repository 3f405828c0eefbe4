#pragma once
// HTTP client over libcurl. Every call runs one blocking transfer on the calling thread, so a
// worker thread can run it while the UI thread waits; failures come back as values.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/net/proxy_route.hpp"

namespace launcher::platform {

// The browser the catalogue and update requests introduce themselves as.
inline constexpr std::string_view kLauncherUserAgent =
    "Mozilla/5.0 (Windows NT 5.1; rv:8.0) Gecko/20100101 Firefox/8.0";

// Connections kept open between transfers: requests sharing a pool reuse an open connection to
// the same server instead of opening one each, which thousands of small requests need. Made and
// used by one thread at a time.
class ConnectionPool {
  public:
    ConnectionPool();
    ~ConnectionPool();
    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;

    // libcurl's share handle (CURLSH*); null when the library cannot be loaded.
    void* ShareHandle() const { return share_; }

  private:
    void* share_;
};

struct HttpOptions {
    std::string user_agent{kLauncherUserAgent};  // empty: no User-Agent header
    bool no_cache = true;  // asks caches not to answer ("Cache-Control" and "Pragma: no-cache")
    std::chrono::milliseconds connect_timeout{10'000};
    // Whole transfer of a document or a HEAD request; zero for none.
    std::chrono::milliseconds document_timeout{30'000};
    // Downloads to a file have no whole-transfer limit (packages are large); they give up when
    // nothing arrives for this long.
    std::chrono::seconds stall_timeout{30};
    long max_redirects = 5;
    // Largest document body Get keeps in memory; a longer one fails the request.
    std::int64_t max_document_bytes = 16 * 1024 * 1024;
    // Checked while a transfer runs; set it from any thread to end the transfer.
    const std::atomic<bool>* cancel = nullptr;
    // Null: each transfer opens its own connection and closes it.
    std::shared_ptr<ConnectionPool> connections;
    // Called on the transferring thread with each piece of a body before it is handed on; it
    // may wait (a bandwidth limit shared by transfers). Empty: no pacing.
    std::function<void(std::size_t bytes)> pace;
    // Largest piece a download or range is received in. Large pieces cost fewer reads; under a
    // low bandwidth limit smaller ones keep each wait short, so the server sees steady reading.
    long receive_block = 512 * 1024;
    // Which proxy the transfer goes through; by default the environment's, as libcurl reads it.
    net::ProxyRoute proxy;
};

struct HttpResult {
    int status = 0;     // status of the final response; 0 when none arrived
    std::string error;  // why the transfer failed; empty when it ran to its end
    bool cancelled = false;
    std::string body;                                          // documents only
    std::vector<std::pair<std::string, std::string>> headers;  // of the final response
    std::int64_t resumed_from = 0;  // downloads: bytes of the file kept before this transfer
    bool over_limit = false;        // downloads: the body went past the byte limit

    // The transfer ran to its end and the final status is below 400.
    bool Ok() const { return error.empty() && status > 0 && status < 400; }
    // First header of that name, without regard to case.
    std::optional<std::string> Header(std::string_view name) const;
    // Why the transfer failed: its error, or else its HTTP status.
    std::string FailureText() const;
    // The Content-Length announced; nothing when none was, or it is no number.
    std::optional<std::int64_t> ContentLength() const;
};

// Whole-file counts: a resumed download starts at the kept bytes and its total includes them.
struct TransferProgress {
    std::int64_t done = 0;
    std::int64_t total = -1;  // -1 while the size is unknown
};
using ProgressCallback = std::function<void(const TransferProgress&)>;

struct DownloadOptions {
    // Continue from the end of an existing file with a byte range. A server that answers with
    // the whole file instead makes the download start over.
    bool resume = false;
    // Called on the transferring thread for each received chunk, once the chunk is in the file
    // where another descriptor reads it.
    ProgressCallback on_progress;
    // The most bytes the file may hold (kept bytes included); past it the transfer fails and
    // sets over_limit. Zero: no limit.
    std::int64_t max_bytes = 0;
};

// Why a download went past its byte limit.
std::string OverLimitText(std::int64_t max_bytes);

class Http {
  public:
    explicit Http(HttpOptions options = {});

    HttpResult Get(const std::string& url) const;
    HttpResult Head(const std::string& url) const;
    // Writes the body of a 2xx answer to `target` as it arrives; other answers leave the file
    // as it was.
    HttpResult Download(const std::string& url, const std::filesystem::path& target,
                        const DownloadOptions& download = {}) const;

    // Hands bytes [first, first + length) of `url` to `sink` as they arrive. An answer with
    // another range, the whole file or more bytes fails; so does a sink that returns false.
    HttpResult GetRange(const std::string& url, std::int64_t first, std::int64_t length,
                        const std::function<bool(const char*, std::size_t)>& sink) const;

    // The file at an ftp:// or ftps:// address, whole, into `target` (its old content replaced).
    // Only those schemes are accepted. The result's status is the last FTP reply code. Past
    // `max_bytes` (zero: no limit) the transfer fails and sets over_limit.
    HttpResult FtpDownload(const std::string& url, const std::filesystem::path& target,
                           const ProgressCallback& progress = {},
                           std::int64_t max_bytes = 0) const;

    const HttpOptions& Options() const { return options_; }

  private:
    HttpOptions options_;
};

}  // namespace launcher::platform
