#include "platform/http/http_post.hpp"

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>

#include "core/account/service_url.hpp"
#include "platform/http/curl_transfer.hpp"

namespace launcher::platform {

namespace {

// A host that is more than a name or an address (user info, spaces, brackets) would let the
// address say something the split did not mean; such an address is refused like a bad scheme.
bool PlainHost(std::string_view host) {
    return std::all_of(host.begin(), host.end(), [](unsigned char c) {
        return std::isalnum(c) != 0 || c == '.' || c == '-' || c == '_';
    });
}

std::optional<std::string> RequestUrl(std::string_view address) {
    const auto split = account::SplitServiceUrl(address);
    if (!split || !PlainHost(split->host))
        return std::nullopt;
    return std::string(split->secure ? "https://" : "http://") + split->host + ":" +
           std::to_string(split->port) + split->path;
}

HttpOptions TransferOptions(const PostOptions& options) {
    HttpOptions http;
    http.user_agent.clear();
    http.no_cache = false;
    http.connect_timeout = options.connect_timeout;
    http.document_timeout = options.timeout;
    http.max_redirects = 0;
    http.cancel = options.cancel;
    http.proxy = options.proxy;
    return http;
}

struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Headers = std::unique_ptr<curl_slist, SlistDeleter>;

Headers RequestHeaders(bool json, bool token, const PostOptions& options) {
    // A line break would end the header and start another one of the token's choosing.
    if (token && options.token.find_first_of("\r\n") != std::string::npos)
        throw PostError(CURLE_BAD_FUNCTION_ARGUMENT);
    curl_slist* list =
        curl_slist_append(nullptr, json ? "Content-Type: application/json"
                                        : "Content-Type: application/x-www-form-urlencoded");
    if (token)
        list = curl_slist_append(list, ("X-Token: " + options.token).c_str());
    // No "100 Continue" round trip: the body is small and sent at once.
    list = curl_slist_append(list, "Expect:");
    return Headers(list);
}

// The answer is the body of the first response, whatever it says: no redirect is followed.
void SetUpRequest(CURL* handle, std::string_view body, curl_slist* headers,
                  const PostOptions& options) {
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    if (!options.ca_file.empty())
        curl_easy_setopt(handle, CURLOPT_CAINFO, options.ca_file.c_str());
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.data());
}

}  // namespace

PostError::PostError(int code) : std::runtime_error("Err:" + std::to_string(code)), code_(code) {}

void THttpEx::Post1(std::string_view sURL, std::string_view sPostData, std::string& res, bool bJson,
                    bool bo163, const PostOptions& options) {
    const auto url = RequestUrl(sURL);
    if (!url)
        return;
    const HttpOptions http = TransferOptions(options);
    CurlTransfer transfer(http, *url);
    if (transfer.Handle() == nullptr)
        throw PostError(CURLE_FAILED_INIT);
    const Headers headers = RequestHeaders(bJson, bo163, options);
    SetUpRequest(transfer.Handle(), sPostData, headers.get(), options);

    std::string reply;
    const auto limit = static_cast<std::size_t>(std::max<std::int64_t>(options.max_reply_bytes, 0));
    transfer.SetBodySink([&reply, limit](const char* data, std::size_t size) {
        if (size > limit - reply.size())
            return false;
        reply.append(data, size);
        return true;
    });
    transfer.Perform();
    if (transfer.Code() != CURLE_OK)
        throw PostError(transfer.Code());
    res += reply;
}

}  // namespace launcher::platform
