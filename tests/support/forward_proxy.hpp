#pragma once
// An HTTP forward proxy on 127.0.0.1: it notes each request it is asked to carry (the absolute
// address and any Proxy-Authorization) and fetches it from the server the address names. A
// request that is not in proxy form (no absolute address) is answered 400.

#include <httplib.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "support/local_server.hpp"

namespace launcher::testing {

class ForwardProxy {
  public:
    ForwardProxy() {
        const auto forward = [this](const httplib::Request& req, httplib::Response& res) {
            Forward(req, res);
        };
        server_.Get(".*", forward);
        server_.Post(".*", forward);
        server_.set_keep_alive_max_count(1);
        serving_ = std::make_unique<LocalServer>(server_);
    }

    std::string Address() const { return serving_->Url(); }
    int Port() const { return serving_->Port(); }
    // The absolute addresses asked for, in order.
    std::vector<std::string> Requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    std::vector<std::string> Authorizations() const {
        std::lock_guard lock(mutex_);
        return authorizations_;
    }

  private:
    void Forward(const httplib::Request& req, httplib::Response& res) {
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(req.target);
            authorizations_.push_back(req.get_header_value("Proxy-Authorization"));
        }
        const std::string scheme = "http://";
        const std::size_t path = req.target.find('/', scheme.size());
        if (req.target.rfind(scheme, 0) != 0 || path == std::string::npos) {
            res.status = 400;
            return;
        }
        httplib::Client origin(req.target.substr(0, path));
        const std::string target = req.target.substr(path);
        const std::string type = req.get_header_value("Content-Type");
        const auto answer =
            req.method == "POST" ? origin.Post(target, req.body, type) : origin.Get(target);
        if (!answer) {
            res.status = 502;
            return;
        }
        res.status = answer->status;
        res.set_content(answer->body, answer->get_header_value("Content-Type"));
    }

    httplib::Server server_;
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::vector<std::string> authorizations_;
    std::unique_ptr<LocalServer> serving_;  // last: it stops before what the handler uses goes
};

}  // namespace launcher::testing
