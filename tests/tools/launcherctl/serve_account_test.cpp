// Runs the real `launcherctl serve --account` on a free port of 127.0.0.1 and sends it requests
// the launcher would not send.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/account/registration.hpp"
#include "core/profile/profile.hpp"
#include "support/scratch_folder.hpp"
#include "support/serve_process.hpp"

namespace {

using launcher::testing::ServeProcess;

// The eight items in the launcher's order with `middle` between the items and the signature.
std::string Form(const std::string& username, const std::string& middle = "") {
    // The signature is the fixed value 0123, so a body that is otherwise well formed gets the
    // signature error 403 rather than 400. `middle` lands after username and before &sign.
    return "answer=&appid=10001&game_id=1&password=pw123456&promote_id=0&question=&type=1&"
           "username=" +
           username + middle + "&sign=0123";
}

// The reply is parsed without exceptions, so a non-JSON body becomes a readable "not JSON:"
// message instead of a throw. Callers must assert the result first, because it is dereferenced
// unchecked.
std::string MsgOf(const httplib::Result& result) {
    const auto reply = nlohmann::json::parse(result->body, nullptr, false);
    return reply.is_object() ? reply.value("msg", "") : "not JSON: " + result->body;
}

// The members depend on declaration order: serve_ starts the process, port_ is read from it, and
// client_ connects to that port.
class ServeAccount : public ::testing::Test {
  protected:
    // A port of 0 or less means the service never reported listening, so every test stops here.
    void SetUp() override { ASSERT_GT(port_, 0); }

    // Port 0 lets the system pick a free port.
    ServeProcess serve_{LAUNCHERCTL, {"serve", "--account", "127.0.0.1:0"}};
    int port_ = launcher::testing::ListeningPort(serve_);
    httplib::Client client_{"127.0.0.1", port_};
};

TEST_F(ServeAccount, MalformedRequestsGet400WithAJsonMessage) {
    // The cases are bad percent escapes, a trailing &, a duplicated item, an unknown item, an
    // empty name, non-UTF-8 bytes, and a body with no sign. They also include game_id 2,
    // promote_id with a leading zero, and promote_id 2147483648, one past the largest 32-bit
    // signed value.
    const std::string cases[] = {
        "garbage",
        "",
        Form("bad%zz"),
        Form("bad%F"),
        Form("u1") + "&",
        Form("u1", "&type=1"),   // an item twice
        Form("u1", "&extra=1"),  // an item the launcher never sends
        Form(""),                // no account name
        Form("%FF%FE"),          // not UTF-8
        "answer=&appid=10001&game_id=1&password=pw&promote_id=0&question=&type=1&username=u1",
        "answer=&appid=10001&game_id=2&password=pw&promote_id=0&question=&type=1&username=u1&sign="
        "0",
        "answer=&appid=10001&game_id=1&password=pw&promote_id=07&question=&type=1&username=u1&sign="
        "0",
        "answer=&appid=10001&game_id=1&password=pw&promote_id=2147483648&question=&type=1&"
        "username=u1&sign=0",
    };
    for (const auto& body : cases) {
        SCOPED_TRACE(body);
        const auto result = client_.Post("/user/reg", body, "application/x-www-form-urlencoded");
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 400);
        // The check only requires the message to start with the fixed text, since a detail may
        // follow after a colon, as the log test shows.
        EXPECT_EQ(MsgOf(result).rfind("请求格式错误", 0), 0u) << MsgOf(result);
    }
}

// A 20 KiB body must get 413, an unknown path must get 404, and a well-formed body with the fixed
// signature must get 403.
TEST_F(ServeAccount, OtherRequestsGetAnErrorStatusWithAJsonMessage) {
    const struct {
        const char* path;
        std::string body;
        int status;
        const char* msg;
    } cases[] = {
        {"/user/reg", std::string(20 * 1024, 'a'), 413, "请求过大"},
        {"/user/login", Form("u1"), 404, "无此接口"},
        {"/user/reg", Form("u1"), 403, "签名错误"},
    };
    for (const auto& c : cases) {
        const auto result = client_.Post(c.path, c.body, "application/x-www-form-urlencoded");
        ASSERT_TRUE(result) << c.path;
        EXPECT_EQ(result->status, c.status) << c.path;
        EXPECT_EQ(MsgOf(result), c.msg) << c.path;
    }
}

TEST_F(ServeAccount, LogsOneLinePerRequestWithoutThePassword) {
    // The password contains &, so RegistrationBody must encode it. The body is signed with the
    // embedded profile's key, so the service accepts it.
    const launcher::account::RegistrationInput input{"logged01", "Hunter2&Secret", "", "", 0};
    const std::string body = launcher::account::RegistrationBody(
        input, launcher::account::SigningKey(launcher::profile::Profile::Embedded()));
    // The same registration is sent twice: the first one succeeds and the second finds the account
    // already there, and both get 200.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(client_.Post("/user/reg", body, "application/x-www-form-urlencoded"));
    // The unexpected item x must be logged with status 400 and the reason after the message.
    ASSERT_TRUE(client_.Post("/user/reg", "x=\n", "application/x-www-form-urlencoded"));

    // Each request is logged on its own thread once answered, so the order may vary.
    std::vector<std::string> expected = {
        R"(account: POST /user/reg 200 user="logged01" 注册成功)",
        R"(account: POST /user/reg 200 user="logged01" 用户已存在)",
        R"(account: POST /user/reg 400 请求格式错误: unexpected item x)",
    };
    // Exactly three lines are read. Both lists are sorted because the threads may log in any
    // order, and the exact match also shows the password never appears.
    std::vector<std::string> logged;
    for (std::size_t i = 0; i < expected.size(); ++i)
        logged.push_back(serve_.ReadLine());
    std::sort(expected.begin(), expected.end());
    std::sort(logged.begin(), logged.end());
    EXPECT_EQ(logged, expected);
}

TEST(ServeAccountArguments, BadArgumentsAndAccountFilesStopTheService) {
    // The account files below live in a scratch folder of their own.
    const launcher::testing::ScratchFolder folder("serve_account");
    const std::string not_json = folder / "accounts_not_json.json";
    const std::string not_accounts = folder / "accounts_list.json";
    // This file holds truncated JSON.
    std::ofstream(not_json) << "{\"accounts\": ";
    // This file holds valid JSON of the wrong shape: an array, where an object is used elsewhere.
    std::ofstream(not_accounts) << "[]";
    const struct {
        std::vector<std::string> arguments;
        // Argument mistakes are expected to exit 2 and unusable account files to exit 1. The
        // mistakes are a missing port, --accounts without --account, and an empty path.
        int status;
    } cases[] = {
        {{"serve", "--account", "127.0.0.1"}, 2},
        {{"serve", "--accounts", not_json}, 2},
        {{"serve", "--account", "127.0.0.1:0", "--accounts", ""}, 2},
        {{"serve", "--account", "127.0.0.1:0", "--accounts", not_json}, 1},
        {{"serve", "--account", "127.0.0.1:0", "--accounts", not_accounts}, 1},
    };
    for (const auto& c : cases) {
        ServeProcess serve(LAUNCHERCTL, c.arguments);
        // An empty first line means the process ended before announcing a port. Its exit status is
        // then compared.
        EXPECT_EQ(serve.ReadLine(), "");  // ends without listening
        EXPECT_EQ(serve.Stop(0), c.status) << c.arguments.back();
    }
}

}  // namespace
