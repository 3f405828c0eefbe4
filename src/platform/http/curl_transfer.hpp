#pragma once
// One libcurl easy transfer with the options every request shares: address, user agent, cache
// headers, time-outs, redirects limited to HTTP and HTTPS, cancellation and the headers of the
// final response.

#include <curl/curl.h>

#include <memory>
#include <string>

#include "platform/http/http.hpp"

namespace launcher::platform {

class CurlTransfer {
  public:
    // Receives body bytes; returns false to end the transfer (the sink then explains why).
    using BodySink = std::function<bool(const char* data, std::size_t size)>;

    CurlTransfer(const HttpOptions& options, const std::string& url);
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;
    ~CurlTransfer();

    CURL* Handle() const { return handle_.get(); }
    // Receive blocks of the options' size for bodies of many megabytes: by default a fraction of
    // the reads and sink calls (each of which may write a file or wake its reader) that
    // libcurl's 16 KB default costs.
    void ReceiveInLargeBlocks();
    void SetBodySink(BodySink sink);
    void SetTimeout(std::chrono::milliseconds whole, std::chrono::seconds stall);

    // Status and headers of the response being received now.
    int CurrentStatus() const;
    // libcurl's result of the last Perform; CURLE_OK before it.
    CURLcode Code() const { return code_; }
    const HttpResult& Partial() const { return result_; }

    // Runs the transfer. `sink_error` is read after the transfer: the string the sink fills with
    // its reason when it ends the transfer, empty otherwise.
    HttpResult Perform(const std::string& sink_error = {});

  private:
    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);
    static int OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    bool Cancelled() const;

    struct Deleter {
        void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
        void operator()(curl_slist* list) const { curl_slist_free_all(list); }
    };
    const HttpOptions& options_;
    std::unique_ptr<CURL, Deleter> handle_;
    std::unique_ptr<curl_slist, Deleter> request_headers_;
    BodySink sink_;
    HttpResult result_;
    CURLcode code_ = CURLE_OK;
    char error_buffer_[CURL_ERROR_SIZE] = {};
};

}  // namespace launcher::platform
