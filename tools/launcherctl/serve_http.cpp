#include "serve_http.hpp"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include "core/common/error.hpp"
#include "serve_httplib.hpp"

namespace launcherctl {

namespace fs = std::filesystem;

namespace {

const char* ContentType(const fs::path& file) {
    const std::string extension = file.extension().string();
    if (extension == ".json")
        return "application/json";
    if (extension == ".txt")
        return "text/plain";
    if (extension == ".html" || extension == ".htm")
        return "text/html";
    return "application/octet-stream";
}

bool IsWithin(const fs::path& root, const fs::path& candidate) {
    auto r = root.begin();
    auto c = candidate.begin();
    for (; r != root.end(); ++r, ++c) {
        if (c == candidate.end() || *r != *c)
            return false;
    }
    return true;
}

// Every range must start inside the file; the library's own answer to one that does not is
// malformed, so such requests get 416 here.
bool RangesSatisfiable(const httplib::Ranges& ranges, std::uintmax_t size) {
    for (const auto& [first, last] : ranges) {
        if (first < 0 ? last <= 0 : static_cast<std::uintmax_t>(first) >= size)
            return false;
    }
    return true;
}

// The library applies the request's ranges after the handler and trusts them to end inside the
// content: it announces the requested length and sends less. Clamping them here keeps its answer
// well-formed; several ranges get the whole file (its multipart answer has wrong totals), which
// a server may always send. The request object is the library's own, mutable one.
void ClampRanges(const httplib::Request& req, std::uintmax_t size) {
    auto& ranges = const_cast<httplib::Ranges&>(req.ranges);
    if (ranges.size() > 1)
        ranges.clear();
    for (auto& [first, last] : ranges) {
        if (first >= 0 && (last < 0 || static_cast<std::uintmax_t>(last) >= size)) {
            last = static_cast<ssize_t>(size - 1);
        }
    }
}

// Paces one answer's body and ends it early where asked.
struct BodyPacing {
    std::int64_t throttle = 0;
    std::int64_t cut_at = -1;
    std::int64_t sent = 0;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

    std::size_t NextChunk(std::size_t length) const {
        std::size_t chunk = std::min<std::size_t>(length, 64 * 1024);
        if (throttle > 0)
            chunk = std::min<std::size_t>(chunk, std::max<std::int64_t>(1, throttle / 20));
        if (cut_at >= 0)
            chunk = std::min<std::size_t>(chunk, static_cast<std::size_t>(cut_at - sent));
        return chunk;
    }
    void Sent(std::size_t bytes) {
        sent += static_cast<std::int64_t>(bytes);
        if (throttle > 0)
            std::this_thread::sleep_until(start +
                                          std::chrono::microseconds(sent * 1'000'000 / throttle));
    }
    bool CutNow() const { return cut_at >= 0 && sent >= cut_at; }
};

void SendFile(const fs::path& file, const httplib::Request& req, httplib::Response& res,
              BodyPacing pacing) {
    std::error_code error;
    const auto size = fs::file_size(file, error);
    if (error) {
        res.status = 404;
        return;
    }
    if (!RangesSatisfiable(req.ranges, size)) {
        res.status = 416;
        res.set_header("Content-Range", "bytes */" + std::to_string(size));
        return;
    }
    ClampRanges(req, size);
    if (size == 0) {
        res.set_content("", ContentType(file));
        return;
    }
    auto stream = std::make_shared<std::ifstream>(file, std::ios::binary);
    auto state = std::make_shared<BodyPacing>(pacing);
    res.set_content_provider(
        size, ContentType(file),
        [stream, state](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            // Returning false makes the library drop the connection mid-body.
            if (state->CutNow())
                return false;
            std::vector<char> buffer(state->NextChunk(length));
            stream->seekg(static_cast<std::streamoff>(offset));
            stream->read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            const auto got = static_cast<std::size_t>(stream->gcount());
            if (got == 0 || !sink.write(buffer.data(), got))
                return false;
            state->Sent(got);
            return true;
        });
}

// Remembers which files had their first connection cut already.
class CutOnce {
  public:
    bool First(const fs::path& file) {
        std::lock_guard lock(mutex_);
        return cut_.insert(file).second;
    }

  private:
    std::mutex mutex_;
    std::set<fs::path> cut_;
};

class HttpService : public HttplibService {
  public:
    HttpService(const ListenAddress& address, fs::path root, const HttpServeLimits& limits)
        : root_(std::move(root)), limits_(limits) {
        // An answer's head and body leave in two writes: without this the body of each answer
        // on a kept connection waits for the client's delayed acknowledgement (40 ms).
        server_.set_tcp_nodelay(true);
        server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            const ServedFile served = ResolveServedFile(root_, req.path);
            if (served.status == 200) {
                BodyPacing pacing{.throttle = limits_.throttle};
                if (limits_.cut_after >= 0 && cut_once_.First(served.path))
                    pacing.cut_at = limits_.cut_after;
                SendFile(served.path, req, res, pacing);
            } else {
                res.status = served.status;
            }
        });
        server_.set_logger([](const httplib::Request& req, const httplib::Response& res) {
            std::string line = req.method + " " + Printable(req.path) + " " + std::to_string(res.status);
            if (req.has_header("Range"))  // what a partial fetch asked for
                line += " " + Printable(req.get_header_value("Range"));
            LogLine(line);
        });
        Listen(address);
    }
    // The routes use the members: stop serving before they go.
    ~HttpService() override { Stop(); }

  private:
    fs::path root_;
    HttpServeLimits limits_;
    CutOnce cut_once_;
};

}  // namespace

ServedFile ResolveServedFile(const fs::path& root, std::string_view url_path) {
    fs::path relative;
    std::size_t start = 0;
    while (start <= url_path.size()) {
        const std::size_t end = std::min(url_path.find('/', start), url_path.size());
        const std::string_view segment = url_path.substr(start, end - start);
        if (segment == ".." || segment.find('\0') != std::string_view::npos)
            return {403, {}};
        if (!segment.empty() && segment != ".")
            relative /= std::string(segment);
        start = end + 1;
    }
    std::error_code error;
    const fs::path base = fs::canonical(root, error);
    if (error)
        return {404, {}};
    const fs::path file = fs::canonical(base / relative, error);
    if (error)
        return {404, {}};
    if (!IsWithin(base, file))
        return {403, {}};
    if (!fs::is_regular_file(file, error))
        return {404, {}};
    return {200, file};
}

std::unique_ptr<ServeService> StartHttpService(const ListenAddress& address, const fs::path& root,
                                               const HttpServeLimits& limits) {
    return std::make_unique<HttpService>(address, root, limits);
}

void HttplibService::Listen(const ListenAddress& address) {
    host_ = address.host;
    port_ = address.port;
    errno = 0;  // the library reports no reason; the failed bind's errno survives its cleanup
    // The library's default adds SO_REUSEPORT, with which a second server binds a busy port
    // and the two share its connections; a busy port must be refused instead.
    server_.set_socket_options([](socket_t sock) {
        const int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    if (port_ == 0) {
        const int bound = server_.bind_to_any_port(host_);
        port_ = bound > 0 ? bound : -1;
    } else if (!server_.bind_to_port(host_, port_)) {
        port_ = -1;
    }
    if (port_ < 0) {
        throw launcher::IoError(
            ListenFailure(address.host + ":" + std::to_string(address.port), errno));
    }
    thread_ = std::thread([this] {
        server_.listen_after_bind();
        listen_ended_ = true;
    });
    // A stop request that came before the accept loop runs would be lost, and the loop would
    // never end: announce the address only once the loop is running.
    while (!server_.is_running() && !listen_ended_)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void HttplibService::Stop() {
    server_.stop();
    if (thread_.joinable())
        thread_.join();
}

}  // namespace launcherctl
