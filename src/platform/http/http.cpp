/*
 * Answers HttpResult's header and length queries and runs the in-memory requests. Get collects the
 * body in a string capped at max_document_bytes; Head asks for headers alone. Each request builds
 * its own CurlTransfer and returns its result.
 */
#include "platform/http/http.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "platform/http/curl_transfer.hpp"

namespace launcher::platform {

namespace {

// Both lengths must match, since the four-iterator std::equal compares whole strings.
bool SameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

std::optional<std::string> HttpResult::Header(std::string_view name) const {
    // The first match wins; the list holds only the final response's headers.
    for (const auto& [key, value] : headers) {
        if (SameName(key, name))
            return value;
    }
    return std::nullopt;
}

std::string HttpResult::FailureText() const {
    // For example, status 404 without an error gives "HTTP status 404".
    return error.empty() ? "HTTP status " + std::to_string(status) : error;
}

std::optional<std::int64_t> HttpResult::ContentLength() const {
    const auto length = Header("Content-Length");
    if (!length)
        return std::nullopt;
    std::int64_t size = 0;
    const char* end = length->data() + length->size();
    const auto [stop, error] = std::from_chars(length->data(), end, size);
    // The whole value must be digits, so "12abc" or a minus sign gives nothing.
    if (error != std::errc() || stop != end || size < 0)
        return std::nullopt;
    return size;
}

Http::Http(HttpOptions options) : options_(std::move(options)) {}

HttpResult Http::Get(const std::string& url) const {
    CurlTransfer transfer(options_, url);
    std::string body;
    std::string refusal;  // stays empty unless the limit ended the transfer
    const auto limit = static_cast<std::size_t>(options_.max_document_bytes);
    transfer.SetBodySink([&](const char* data, std::size_t size) {
        // The room left is the limit minus the current size, with std::min keeping it from
        // wrapping below zero. For example, 10 bytes of room and a 20-byte piece refuses.
        if (size > limit - std::min(limit, body.size())) {
            refusal = "the document is larger than " +
                      std::to_string(options_.max_document_bytes) + " bytes";
            return false;
        }
        body.append(data, size);
        return true;
    });
    // Passing the refusal makes the error name the limit instead of libcurl's write error.
    HttpResult result = transfer.Perform(refusal);
    result.body = std::move(body);
    return result;
}

HttpResult Http::Head(const std::string& url) const {
    CurlTransfer transfer(options_, url);
    // Requests headers only; the response's body is not transferred.
    curl_easy_setopt(transfer.Handle(), CURLOPT_NOBODY, 1L);
    return transfer.Perform();
}

}  // namespace launcher::platform
