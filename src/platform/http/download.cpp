// Http::Download: streams a 2xx body into a file, continuing a partial file with a byte range.
#include <charconv>
#include <chrono>
#include <fstream>
#include <system_error>
#include <vector>

#include "platform/http/curl_transfer.hpp"
#include "platform/http/http.hpp"

namespace launcher::platform {

namespace {

// Arriving bytes are written, and progress reported, once this much arrived or this long passed,
// rather than for every piece libcurl hands over.
constexpr std::size_t kWriteBlock = 256 * 1024;
constexpr auto kReportPause = std::chrono::milliseconds(50);

// First byte of a "Content-Range: bytes FIRST-LAST/TOTAL" value, or -1.
std::int64_t RangeStart(const std::optional<std::string>& content_range) {
    if (!content_range || content_range->rfind("bytes ", 0) != 0)
        return -1;
    const char* begin = content_range->data() + 6;
    std::int64_t first = -1;
    const auto [end, error] =
        std::from_chars(begin, content_range->data() + content_range->size(), first);
    return error == std::errc() && end != begin ? first : -1;
}

// Decides at the first body byte of the final response where the bytes go.
class FileSink {
  public:
    FileSink(CurlTransfer& transfer, std::filesystem::path target, std::int64_t offset,
             const DownloadOptions& options)
        : transfer_(transfer),
          target_(std::move(target)),
          offset_(offset),
          progress_(options.on_progress),
          max_bytes_(options.max_bytes) {}

    bool Write(const char* data, std::size_t size) {
        if (!started_ && !Start())
            return false;
        if (!file_.is_open())
            return true;  // an error page: not for the file
        if (max_bytes_ > 0 && done_ + static_cast<std::int64_t>(size) > max_bytes_) {
            over_limit = true;
            error = OverLimitText(max_bytes_);
            return false;
        }
        pending_.insert(pending_.end(), data, data + size);
        done_ += static_cast<std::int64_t>(size);
        const auto now = std::chrono::steady_clock::now();
        if (pending_.size() < kWriteBlock && (!progress_ || now - reported_at_ < kReportPause))
            return true;
        return Drain(now);
    }

    // Closes the file, reporting a failed flush. A 2xx answer without a body still leaves the
    // (empty) file it describes.
    void Finish(const HttpResult& result) {
        if (!started_ && result.error.empty() && result.status >= 200 && result.status < 300 &&
            result.status != 206) {
            offset_ = 0;
            Open(std::ios::trunc);
        }
        if (!file_.is_open())
            return;
        if (!pending_.empty())
            Drain(std::chrono::steady_clock::now());
        file_.close();
        if (!file_ && error.empty())
            error = "cannot write " + target_.string();
    }

    std::int64_t ResumedFrom() const { return offset_; }
    std::string error;
    bool over_limit = false;

  private:
    // Writes what is held back; whoever watches the progress may read the file meanwhile, so
    // everything reported is in it.
    bool Drain(std::chrono::steady_clock::time_point now) {
        file_.write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
        pending_.clear();
        if (!file_.flush()) {
            error = "cannot write " + target_.string();
            return false;
        }
        if (progress_)
            progress_({done_, total_});
        reported_at_ = now;
        return true;
    }

    bool Start() {
        started_ = true;
        const int status = transfer_.CurrentStatus();
        if (status < 200 || status >= 300)
            return true;
        if (status == 206 && offset_ > 0) {
            if (RangeStart(transfer_.Partial().Header("Content-Range")) != offset_) {
                error = "the server answered with another byte range";
                return false;
            }
        } else {
            offset_ = 0;  // the server sent the whole file: start over, never append
        }
        curl_off_t length = -1;
        curl_easy_getinfo(transfer_.Handle(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        total_ = length < 0 ? -1 : offset_ + length;
        done_ = offset_;
        if (max_bytes_ > 0 && total_ > max_bytes_) {  // announced too long: not one byte of it
            over_limit = true;
            error = OverLimitText(max_bytes_);
            return false;
        }
        return Open(offset_ > 0 ? std::ios::in : std::ios::trunc);
    }

    bool Open(std::ios::openmode mode) {
        pending_.reserve(kWriteBlock);
        file_.open(target_, std::ios::out | std::ios::binary | mode);
        if (file_.is_open() && offset_ > 0)
            file_.seekp(offset_);
        if (!file_) {
            error = "cannot open " + target_.string();
            file_.close();
            return false;
        }
        return true;
    }

    CurlTransfer& transfer_;
    std::filesystem::path target_;
    std::int64_t offset_;
    const ProgressCallback& progress_;
    std::int64_t max_bytes_;
    std::ofstream file_;
    bool started_ = false;
    std::int64_t done_ = 0;
    std::int64_t total_ = -1;
    std::vector<char> pending_;  // arrived, not yet written
    std::chrono::steady_clock::time_point reported_at_;
};

std::int64_t ExistingSize(const std::filesystem::path& target) {
    std::error_code error;
    const auto size = std::filesystem::file_size(target, error);
    return error ? 0 : static_cast<std::int64_t>(size);
}

}  // namespace

std::string OverLimitText(std::int64_t max_bytes) {
    return "larger than the " + std::to_string(max_bytes) + " bytes it may have";
}

HttpResult Http::Download(const std::string& url, const std::filesystem::path& target,
                          const DownloadOptions& download) const {
    CurlTransfer transfer(options_, url);
    transfer.SetTimeout(std::chrono::milliseconds(0), options_.stall_timeout);
    transfer.ReceiveInLargeBlocks();
    const std::int64_t offset = download.resume ? ExistingSize(target) : 0;
    const std::string range = std::to_string(offset) + "-";
    // A plain Range header rather than libcurl's resume option, which fails outright on a
    // server that ignores ranges; that answer restarts the file instead.
    if (offset > 0)
        curl_easy_setopt(transfer.Handle(), CURLOPT_RANGE, range.c_str());
    FileSink sink(transfer, target, offset, download);
    transfer.SetBodySink(
        [&sink](const char* data, std::size_t size) { return sink.Write(data, size); });
    HttpResult result = transfer.Perform(sink.error);
    sink.Finish(result);
    if (result.error.empty() && !sink.error.empty())
        result.error = sink.error;
    result.resumed_from = sink.ResumedFrom();
    result.over_limit = sink.over_limit;
    return result;
}

}  // namespace launcher::platform
