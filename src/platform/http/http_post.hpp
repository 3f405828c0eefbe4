#pragma once
// The account service's small POST client: one blocking request whose whole reply body is the
// answer, whatever the HTTP status.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/net/proxy_route.hpp"

namespace launcher::platform {

// The request could not be sent or its transfer failed. what() is exactly "Err:%d" with the
// libcurl result code (CURLcode), e.g. "Err:7" for a refused connection.
class PostError : public std::runtime_error {
  public:
    explicit PostError(int code);
    int Code() const { return code_; }

  private:
    int code_;
};

struct PostOptions {
    std::string token;    // the X-Token header value, sent only when asked for
    std::string ca_file;  // a CA file trusted besides the system's; empty: the system's alone
    std::chrono::milliseconds connect_timeout{10'000};
    std::chrono::milliseconds timeout{30'000};   // the whole request
    std::int64_t max_reply_bytes = 1024 * 1024;  // a longer reply fails the request
    // Checked while the request runs; set it from any thread to end the request at once.
    const std::atomic<bool>* cancel = nullptr;
    net::ProxyRoute proxy;  // which proxy the request goes through
};

class THttpEx {
  public:
    // POSTs `sPostData` (UTF-8, sent as its bytes) to `sURL` and appends the reply body to `res`.
    // Content type "application/json" when `bJson`, otherwise form-urlencoded; an "X-Token"
    // header when `bo163`. An address whose scheme is neither http nor https, or without a host,
    // sends nothing and leaves `res` as it was. Certificates are verified; redirects are not
    // followed. Throws PostError when the request cannot be sent or the transfer fails.
    static void Post1(std::string_view sURL, std::string_view sPostData, std::string& res,
                      bool bJson, bool bo163, const PostOptions& options = {});
};

}  // namespace launcher::platform
