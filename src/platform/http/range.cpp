// Http::GetRange: one byte range of a document, streamed to the caller.
#include <charconv>
#include <string_view>

#include "platform/http/curl_transfer.hpp"
#include "platform/http/http.hpp"

namespace launcher::platform {

namespace {

// Whether "bytes FIRST-LAST/TOTAL" names exactly [first, last].
bool SameRange(const std::optional<std::string>& content_range, std::int64_t first,
               std::int64_t last) {
    // rfind with position 0 tests for the prefix only. A missing header never matches.
    if (!content_range || content_range->rfind("bytes ", 0) != 0)
        return false;
    // The offset 6 skips the "bytes " prefix.
    const char* at = content_range->data() + 6;
    const char* end = content_range->data() + content_range->size();
    std::int64_t from = -1;
    std::int64_t to = -1;
    auto parsed = std::from_chars(at, end, from);
    // A dash must follow the first number directly. For example, "bytes 100-199/1000" gives from =
    // 100 and continues after the dash.
    if (parsed.ec != std::errc() || parsed.ptr == end || *parsed.ptr != '-')
        return false;
    // Only the two bounds are compared. The total after the slash is not read.
    parsed = std::from_chars(parsed.ptr + 1, end, to);
    return parsed.ec == std::errc() && from == first && to == last;
}

}  // namespace

HttpResult Http::GetRange(const std::string& url, std::int64_t first, std::int64_t length,
                          const std::function<bool(const char*, std::size_t)>& sink) const {
    CurlTransfer transfer(options_, url);
    transfer.SetTimeout(std::chrono::milliseconds(0), options_.stall_timeout);
    transfer.ReceiveInLargeBlocks();
    // The range is inclusive at both ends: first 100 and length 100 give "100-199".
    const std::int64_t last = first + length - 1;
    const std::string range = std::to_string(first) + "-" + std::to_string(last);
    curl_easy_setopt(transfer.Handle(), CURLOPT_RANGE, range.c_str());
    std::string sink_error;
    bool checked = false;
    std::int64_t received = 0;
    transfer.SetBodySink([&](const char* data, std::size_t size) {
        // The status is read inside the body callback because it is known by the time the body
        // bytes arrive.
        const int status = transfer.CurrentStatus();
        // The body of an error answer is accepted but never reaches the sink. The transfer goes
        // on, and the result carries the status.
        if (status < 200 || status >= 300)
            return true;  // an error page: the status tells
        // The range check runs only on the first chunk of a 2xx answer.
        if (!checked) {
            checked = true;
            // A 200 answer carrying the whole document, or a 206 for different bytes, is refused
            // before any of its bytes reach the sink.
            if (status != 206 || !SameRange(transfer.Partial().Header("Content-Range"), first, last)) {
                sink_error = "the server did not answer with the range " + range;
                return false;
            }
        }
        // Comparing against the remaining count avoids adding first. With length 100 and 90 bytes
        // received, a 20-byte chunk is refused.
        if (static_cast<std::int64_t>(size) > length - received) {
            sink_error = "the server sent more than the range " + range;
            return false;
        }
        received += static_cast<std::int64_t>(size);
        if (!sink(data, size)) {
            sink_error = "refused by the receiver";
            return false;
        }
        return true;
    });
    // The callback fills sink_error while Perform runs, so a refusal's reason is set before
    // Perform returns.
    HttpResult result = transfer.Perform(sink_error);
    // A successful transfer that delivered fewer bytes than asked for, such as a connection closed
    // cleanly after 80 of 100 bytes, is still turned into an error.
    if (result.Ok() && received != length)
        result.error = "the range " + range + " ended early";
    return result;
}

}  // namespace launcher::platform
