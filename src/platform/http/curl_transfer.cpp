/*
 * Wraps one libcurl easy handle per request. The constructor applies the shared options and
 * registers three static callbacks that get `this` back as user data, so headers, body pieces and
 * cancellation checks all reach the same object. Perform runs the transfer and then settles on one
 * error reason. The options are held by reference, so the HttpOptions must outlive the transfer. A
 * ConnectionPool owns a share handle through which transfers reuse open connections and DNS
 * answers.
 */
#include "platform/http/curl_transfer.hpp"

#include <mutex>
#include <string_view>

namespace launcher::platform {

namespace {

// call_once makes curl_global_init run a single time per process, however many pools and transfers
// are built and from however many threads.
void InitialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Header lines arrive with their line ending, so "Content-Type: text/html\r\n" yields the value
// "text/html".
std::string_view TrimLine(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

void SetProxy(CURL* handle, const net::ProxyRoute& route) {
    switch (route.kind) {
        case net::ProxyRoute::Kind::kEnvironment:
            break;  // libcurl reads the environment's proxy variables itself
        case net::ProxyRoute::Kind::kDirect:
            curl_easy_setopt(handle, CURLOPT_PROXY, "");  // also overrules the environment's
            break;
        case net::ProxyRoute::Kind::kAddress:
            // libcurl still lets the environment's no_proxy exempt hosts from it.
            curl_easy_setopt(handle, CURLOPT_PROXY, route.address.c_str());
            break;
    }
}

}  // namespace

// When curl_share_init fails, share_ stays null and each transfer opens its own connections, as
// the constructor below checks.
ConnectionPool::ConnectionPool() : share_(nullptr) {
    InitialiseCurlOnce();
    CURLSH* share = curl_share_init();
    if (share) {
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    }
    share_ = share;
}

ConnectionPool::~ConnectionPool() {
    curl_share_cleanup(static_cast<CURLSH*>(share_));
}

CurlTransfer::CurlTransfer(const HttpOptions& options, const std::string& url) : options_(options) {
    InitialiseCurlOnce();
    // On failure the error is set and the constructor stops; Perform then returns that result with
    // status 0 and runs nothing.
    handle_.reset(curl_easy_init());
    if (!handle_) {
        result_.error = "cannot create an HTTP transfer";
        return;
    }
    CURL* h = handle_.get();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    // The buffer is a member so it lives exactly as long as the handle that writes into it.
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_buffer_);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);  // worker threads: no SIGALRM for DNS time-outs
    // Addresses come from downloaded catalogues: never let them reach local files or other
    // schemes, neither directly nor through a redirect.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, options.max_redirects);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(options.connect_timeout.count()));
    if (!options.user_agent.empty()) {
        curl_easy_setopt(h, CURLOPT_USERAGENT, options.user_agent.c_str());
    }
    if (options.no_cache) {
        curl_slist* list = curl_slist_append(nullptr, "Cache-Control: no-cache");
        list = curl_slist_append(list, "Pragma: no-cache");
        // libcurl keeps only the list pointer, so the member owns the list for the handle's whole
        // life.
        request_headers_.reset(list);
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, list);
    }
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &CurlTransfer::OnHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &CurlTransfer::OnBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &CurlTransfer::OnProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
    // Without this libcurl never calls OnProgress, which lets cancellation end a transfer even
    // while no body bytes arrive.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    if (options.connections && options.connections->ShareHandle())
        curl_easy_setopt(h, CURLOPT_SHARE, options.connections->ShareHandle());
    SetProxy(h, options.proxy);
    // Documents get a whole-transfer limit and no stall limit; Download and FtpDownload replace
    // this with a stall limit only.
    SetTimeout(options.document_timeout, std::chrono::seconds(0));
}

CurlTransfer::~CurlTransfer() = default;

void CurlTransfer::ReceiveInLargeBlocks() {
    curl_easy_setopt(handle_.get(), CURLOPT_BUFFERSIZE, options_.receive_block);
}

void CurlTransfer::SetBodySink(BodySink sink) {
    sink_ = std::move(sink);
}

void CurlTransfer::SetTimeout(std::chrono::milliseconds whole, std::chrono::seconds stall) {
    if (!handle_)
        return;
    curl_easy_setopt(handle_.get(), CURLOPT_TIMEOUT_MS, static_cast<long>(whole.count()));
    // A stall means less than 1 byte per second for `stall` seconds in a row, e.g. 30 seconds of
    // silence; zero turns both settings off.
    curl_easy_setopt(handle_.get(), CURLOPT_LOW_SPEED_LIMIT, stall.count() > 0 ? 1L : 0L);
    curl_easy_setopt(handle_.get(), CURLOPT_LOW_SPEED_TIME, static_cast<long>(stall.count()));
}

int CurlTransfer::CurrentStatus() const {
    long status = 0;
    // Reads 0 until a response arrives; during redirects it is the latest response's code.
    curl_easy_getinfo(handle_.get(), CURLINFO_RESPONSE_CODE, &status);
    return static_cast<int>(status);
}

bool CurlTransfer::Cancelled() const {
    return options_.cancel != nullptr && options_.cancel->load();
}

HttpResult CurlTransfer::Perform(const std::string& sink_error) {
    if (!handle_)
        return result_;
    code_ = curl_easy_perform(handle_.get());
    result_.status = CurrentStatus();
    if (code_ == CURLE_OK)
        return result_;
    // Cancellation wins over the sink's reason, because a cancelled OnBody also refuses bytes and
    // produces the same write error.
    if (Cancelled()) {
        result_.cancelled = true;
        result_.error = "cancelled";
    } else if (!sink_error.empty()) {
        result_.error = sink_error;
    } else {
        // libcurl's own detailed message when it wrote one, otherwise the generic text for the
        // code.
        result_.error = error_buffer_[0] != '\0' ? error_buffer_ : curl_easy_strerror(code_);
    }
    return result_;
}

// Each response of a redirect chain sends its own headers; keep only the latest response's.
std::size_t CurlTransfer::OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
    auto& transfer = *static_cast<CurlTransfer*>(self);
    const std::string_view line(data, size * count);
    // A status line starts every response, redirect hops included. The blank line that ends the
    // headers has no colon and is skipped.
    if (line.rfind("HTTP/", 0) == 0) {
        transfer.result_.headers.clear();
    } else if (const std::size_t colon = line.find(':'); colon != std::string_view::npos) {
        transfer.result_.headers.emplace_back(TrimLine(line.substr(0, colon)),
                                              TrimLine(line.substr(colon + 1)));
    }
    // Returning the full count accepts the line; any other value would end the transfer.
    return size * count;
}

std::size_t CurlTransfer::OnBody(char* data, std::size_t size, std::size_t count, void* self) {
    auto& transfer = *static_cast<CurlTransfer*>(self);
    // Pacing runs before the cancellation check, so a transfer waiting on the bandwidth limit
    // notices cancellation after the wait.
    if (transfer.options_.pace)
        transfer.options_.pace(size * count);
    if (transfer.Cancelled())
        return 0;
    if (transfer.sink_ && !transfer.sink_(data, size * count))
        return 0;
    return size * count;
}

int CurlTransfer::OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A nonzero return ends the transfer.
    return static_cast<CurlTransfer*>(self)->Cancelled() ? 1 : 0;
}

}  // namespace launcher::platform
