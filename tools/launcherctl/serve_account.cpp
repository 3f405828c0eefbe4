/*
 * Runs an HTTP registration endpoint on cpp-httplib. A POST to /user/reg is decoded by
 * ReadRegistration, its signature is checked against the profile's signing key, and the account is
 * added to an AccountStore kept in a file or in memory. Every answer, including httplib's own
 * errors, is a JSON object with a msg field. The logger writes one line per request, built from
 * the request's username field and the response's msg.
 */
#include "serve_account.hpp"

#include <nlohmann/json.hpp>

#include "account_store.hpp"
#include "command.hpp"
#include "core/common/error.hpp"
#include "registration_form.hpp"
#include "serve_httplib.hpp"

namespace launcherctl {

namespace {

// Registrations are a few hundred bytes; anything far larger is not one.
constexpr std::size_t kMaxRequestBytes = 16 * 1024;

void AnswerMsg(httplib::Response& res, int status, const std::string& msg) {
    res.status = status;
    // dump uses the replace handler, so invalid UTF-8 in msg is replaced instead of throwing while
    // answering.
    res.set_content(
        nlohmann::json{{"msg", msg}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
        "application/json; charset=utf-8");
}

// The account a request names, for the log; never the password.
std::string LoggedUser(const std::string& body) {
    // Only the username field is read, so the password never reaches the log. A body that cannot
    // be decoded logs no user at all.
    const auto items = DecodeForm(body);
    if (!items)
        return {};
    for (const auto& [name, value] : *items) {
        if (name == "username")
            return " user=\"" + Printable(value) + "\"";
    }
    return {};
}

std::string MsgOf(const std::string& body) {
    // Parses without exceptions. A body that is not an object with a string msg adds nothing to
    // the log line.
    const auto document = nlohmann::json::parse(body, nullptr, false);
    return document.is_object() && document.contains("msg") && document["msg"].is_string()
               ? " " + Printable(document["msg"].get<std::string>())
               : std::string();
}

std::string ErrorMsg(int status) {
    switch (status) {
        case 404:
            return "无此接口";
        case 413:
            return "请求过大";
        default:
            // Every error status other than 404 and 413 gets this one fixed message.
            return "请求无效";
    }
}

class AccountService : public HttplibService {
  public:
    AccountService(const ListenAddress& address, std::string signing_key,
                   std::unique_ptr<AccountStore> store)
        : signing_key_(std::move(signing_key)), store_(std::move(store)) {
        // Bodies above kMaxRequestBytes are refused by httplib with 413 before Register runs.
        server_.set_payload_max_length(kMaxRequestBytes);
        server_.Post("/user/reg", [this](const httplib::Request& req, httplib::Response& res) {
            Register(req.body, res);
        });
        server_.set_error_handler(httplib::Server::HandlerWithResponse(
            [](const httplib::Request&, httplib::Response& res) {
                // Responses that already have a body, such as Register's 400 and 403 answers, are
                // left as they are. Only bare httplib errors like 404 or 413 get a JSON msg here.
                if (!res.body.empty())
                    return httplib::Server::HandlerResponse::Unhandled;
                AnswerMsg(res, res.status, ErrorMsg(res.status));
                return httplib::Server::HandlerResponse::Handled;
            }));
        server_.set_logger([](const httplib::Request& req, const httplib::Response& res) {
            LogLine("account: " + req.method + " " + Printable(req.path) + " " +
                    std::to_string(res.status) + LoggedUser(req.body) + MsgOf(res.body));
        });
        Listen(address);
    }
    ~AccountService() override { Stop(); }

  private:
    void Register(const std::string& body, httplib::Response& res) {
        const auto read = ReadRegistration(body);
        // The string alternative holds the form problem, which is sent back after the fixed
        // prefix.
        if (const auto* problem = std::get_if<std::string>(&read))
            return AnswerMsg(res, 400, "请求格式错误: " + *problem);
        const auto& registration = std::get<ReceivedRegistration>(read);
        // The signature is checked before the store is touched, so an unsigned form never creates
        // an account.
        if (!SignatureMatches(registration, signing_key_))
            return AnswerMsg(res, 403, "签名错误");
        try {
            // Add's result tells a new account from an existing username; both answer 200, with
            // different messages. Any exception from the store becomes a 500.
            const bool added =
                store_->Add(registration.input.username, registration.input.password);
            AnswerMsg(res, 200, added ? "注册成功" : "用户已存在");
        } catch (const std::exception&) {
            AnswerMsg(res, 500, "服务器错误");
        }
    }

    std::string signing_key_;
    std::unique_ptr<AccountStore> store_;
};

}  // namespace

std::unique_ptr<ServeService> StartAccountServiceFromArgs(const std::string& account,
                                                          const Args& args) {
    const ListenAddress address = ParseListenAddress(account, "account");
    std::unique_ptr<AccountStore> store;
    if (const auto file = args.Option("accounts")) {
        // An empty --accounts value is refused rather than treated as the in-memory store.
        if (file->empty())
            throw UsageError("--accounts wants a file");
        store = std::make_unique<AccountStore>(*file);
    } else {
        store = std::make_unique<AccountStore>();
    }
    return std::make_unique<AccountService>(address, launcher::account::SigningKey(args.Profile()),
                                            std::move(store));
}

}  // namespace launcherctl
