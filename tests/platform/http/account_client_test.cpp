// RegisterAccount end to end against the real `launcherctl serve --account` on 127.0.0.1.
#include "platform/http/account_client.hpp"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>

#include <nlohmann/json.hpp>

#include "core/profile/profile.hpp"
#include "support/refused_port.hpp"
#include "support/serve_process.hpp"

namespace launcher::account {
// Readable failures.
void PrintTo(const RegistrationMessage& message, std::ostream* out) {
    *out << '"' << message.text << "\" icon " << static_cast<int>(message.icon) << " follow-up "
         << static_cast<int>(message.follow_up);
}
}  // namespace launcher::account

namespace launcher::platform {
namespace {

namespace fs = std::filesystem;
using account::DialogFollowUp;
using account::MessageIcon;
using account::RegistrationInput;
using account::RegistrationMessage;
using testing::ServeProcess;

// These are the full messages RegisterAccount must return for a stored account and for a name that
// is already taken: text, icon and follow-up.
const RegistrationMessage kRegistered{"注册成功。", MessageIcon::kInformation,
                                      DialogFollowUp::kClose};
const RegistrationMessage kExists{"注册失败，用户已存在", MessageIcon::kError,
                                  DialogFollowUp::kFocusAccount};

RegistrationInput Input(std::string username, std::string password, std::string question = "",
                        std::string answer = "") {
    // Question and answer default to empty. The trailing 7 is the same for every registration in
    // these tests.
    return {std::move(username), std::move(password), std::move(question), std::move(answer), 7};
}

// The stored PBKDF2-HMAC-SHA256 hash, recomputed from the password the test sent.
std::string HashOf(const std::string& password, const nlohmann::json& entry) {
    // The salt is used as the raw bytes of its JSON string, and the iteration count comes from the
    // entry. The recomputed hash therefore follows whatever parameters the service stored.
    const std::string salt = entry.at("salt");
    std::array<unsigned char, 32> hash{};
    PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                      reinterpret_cast<const unsigned char*>(salt.data()),
                      static_cast<int>(salt.size()), entry.at("iterations").get<int>(),
                      EVP_sha256(), static_cast<int>(hash.size()), hash.data());
    std::string hex;
    for (const unsigned char byte : hash) {
        char pair[3];
        // Each byte becomes two lowercase hex digits, and pair also holds the terminator. The
        // 32-byte hash turns into 64 characters.
        std::snprintf(pair, sizeof pair, "%02x", byte);
        hex += pair;
    }
    return hex;
}

class RegisterAccountTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name keep each test's folder, and so its accounts file,
        // apart from any other run or test.
        folder_ = fs::path(::testing::TempDir()) /
                  ("account_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder_);
        StartService();
    }
    void TearDown() override {
        // The service process is ended before its folder is removed, so the accounts file is not
        // deleted under a running service.
        serve_.reset();
        fs::remove_all(folder_);
    }

    void StartService() {
        // Port 0 lets the system choose a free port. The assertion below then requires that a
        // positive listening port was found for the service.
        serve_ = std::make_unique<ServeProcess>(
            LAUNCHERCTL, std::vector<std::string>{"serve", "--account", "127.0.0.1:0", "--accounts",
                                                  AccountsFile().string()});
        const int port = testing::ListeningPort(*serve_);
        ASSERT_GT(port, 0);
        // The embedded profile supplies the remaining service settings, such as the signing key.
        // Only the address is pointed at the local service.
        service_ = AccountServiceFromProfile(profile::Profile::Embedded());
        service_.service_url = "http://127.0.0.1:" + std::to_string(port) + "/user/reg";
    }
    fs::path AccountsFile() const { return folder_ / "accounts.json"; }
    std::string AccountsText() const {
        std::ifstream file(AccountsFile(), std::ios::binary);
        return {std::istreambuf_iterator<char>(file), {}};
    }

    fs::path folder_;
    std::unique_ptr<ServeProcess> serve_;
    AccountService service_;
};

// The second call reuses the name with a different password and must be refused. A new name with a
// repeated password still registers, so only the username decides uniqueness.
TEST_F(RegisterAccountTest, NewAccountThenTheSameNameAgain) {
    EXPECT_EQ(RegisterAccount(Input("player01", "secret1"), service_), kRegistered);
    EXPECT_EQ(RegisterAccount(Input("player01", "other22"), service_), kExists);
    EXPECT_EQ(RegisterAccount(Input("player02", "secret1"), service_), kRegistered);
}

// The service rebuilds and checks the signed text from the decoded form, and stores a hash of
// the password it decoded: both hold only when every value arrived exactly as typed.
TEST_F(RegisterAccountTest, ValuesArriveExactlyAsTyped) {
    // The values hold characters that form encoding treats specially: '&', '=', '+', ready-made
    // '%' escapes, spaces and non-ASCII text, including leading and trailing spaces in a username.
    const RegistrationInput inputs[] = {
        Input("symbols1", "a&b=c+d%2e f"),
        Input("chinese1", "pw%26中", "你最喜欢的颜色?", "蓝色 & 绿"),
        Input(" spaced ", "++==&&"),
    };
    for (const auto& input : inputs) {
        EXPECT_EQ(RegisterAccount(input, service_), kRegistered) << input.username;
    }
    const std::string text = AccountsText();
    // Stored accounts are keyed by username under "accounts".
    const auto accounts = nlohmann::json::parse(text).at("accounts");
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.username);
        ASSERT_TRUE(accounts.contains(input.username));
        const auto& entry = accounts.at(input.username);
        EXPECT_EQ(entry.at("pbkdf2_sha256"), HashOf(input.password, entry));
        // The plain password must not appear anywhere in the stored file; only its hash may.
        EXPECT_EQ(text.find(input.password), std::string::npos);
    }
}

TEST_F(RegisterAccountTest, AWrongSigningKeyGetsTheServicesSignatureError) {
    service_.signing_key = "00000000000000000000000000000000";
    EXPECT_EQ(RegisterAccount(Input("player03", "secret1"), service_),
              (RegistrationMessage{"签名错误", MessageIcon::kError, DialogFollowUp::kNone}));
    // A rejected request stores nothing, so the accounts file is not even created.
    EXPECT_FALSE(fs::exists(AccountsFile()));
}

TEST_F(RegisterAccountTest, FailuresBecomeTheFailureMessage) {
    // With the service stopped, the request cannot connect. The expected message carries that
    // transfer code after the fixed failure wording.
    serve_->Stop(SIGTERM);
    EXPECT_EQ(
        RegisterAccount(Input("player04", "secret1"), service_),
        (RegistrationMessage{"注册失败, 原因:Err:7", MessageIcon::kError, DialogFollowUp::kNone}));
}

TEST_F(RegisterAccountTest, AnUnsupportedAddressSendsNothingAndShowsNothing) {
    // An ftp address yields no message at all, so the caller has nothing to show.
    service_.service_url = "ftp://127.0.0.1/user/reg";
    EXPECT_EQ(RegisterAccount(Input("player05", "secret1"), service_), std::nullopt);
}

// Closing the launcher ends a request the service never answers, and nobody is told of it.
TEST_F(RegisterAccountTest, ACancelledRequestEndsAtOnceAndShowsNothing) {
    // This port accepts connections but never answers, so only the cancel flag or a time-out can
    // end the request.
    testing::RefusedPort silent;
    silent.ListenSilently();
    service_.service_url = "http://127.0.0.1:" + std::to_string(silent.Port()) + "/user/reg";
    std::atomic<bool> cancel{false};
    // reply starts as a real message, so the final check proves RegisterAccount returned nullopt
    // rather than leaving reply untouched.
    std::optional<RegistrationMessage> reply = kRegistered;
    std::thread request([&] { reply = RegisterAccount(Input("player08", "secret1"), service_, &cancel); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the request is under way
    cancel = true;
    request.join();
    EXPECT_EQ(reply, std::nullopt) << "a time-out, not the cancel, ended it";
}

TEST_F(RegisterAccountTest, AccountsSurviveARestartInAPrivateFile) {
    ASSERT_EQ(RegisterAccount(Input("player06", "secret1"), service_), kRegistered);
    struct stat info {};
    ASSERT_EQ(::stat(AccountsFile().c_str(), &info), 0);
    // Only the owner may read or write the accounts file.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The first service must exit with code 0 on SIGTERM before a second one is started on the
    // same accounts file.
    EXPECT_EQ(serve_->Stop(SIGTERM), 0);

    StartService();
    // The restarted service reads the same file, so the name stored before the restart is still
    // taken.
    EXPECT_EQ(RegisterAccount(Input("player06", "secret1"), service_), kExists);
    EXPECT_EQ(RegisterAccount(Input("player07", "secret1"), service_), kRegistered);
    EXPECT_EQ(fs::directory_iterator(folder_)->path(), AccountsFile());  // no temporary left
}

}  // namespace
}  // namespace launcher::platform
