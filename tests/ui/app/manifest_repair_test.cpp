// The repair button where the operator publishes a release manifest: every file is read again
// and only the damaged one is fetched, with the end line saying so.
#include <QDir>
#include <QTest>

#include <algorithm>

#include "core/update/manifest.hpp"
#include "core/update/manifest_make.hpp"
#include "ui/app/client_app_fixture.hpp"
#include "ui/app/message_box.hpp"

namespace launcher::ui {
namespace {

// A catalogue naming a publication folder as winURL, served with byte ranges.
class ManifestServer {
  public:
    // The port is bound before the listening thread starts, so Url() is right at once; the loop
    // waits until the server runs so the first request is not refused.
    explicit ManifestServer(const fs::path& www) {
        port_ = server_.bind_to_any_port("127.0.0.1");
        // The catalogue is built on each request from port_, so its srvlist and winURL point back
        // at this same server.
        server_.Get("/mod", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"resVer":"","modData":[{"srvlist":")" + Url("/srv") +
                                R"(","winURL":")" + Url("/win/") + R"("}]})",
                            "application/json");
        });
        server_.Get("/srv", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(kServerList, "application/json");
        });
        server_.set_mount_point("/win", (www / "win").string());
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // stop() makes listen return, so the join below can finish.
    ~ManifestServer() {
        server_.stop();
        thread_.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

  private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

// What `launcherctl release make` publishes, made with the same core functions.
void Publish(const fs::path& release, const fs::path& www) {
    update::Manifest manifest;
    manifest.version = "1.0";
    // The smallest block size makes the three-block map file small, and damage to one byte touches
    // only one block.
    manifest.block_size = update::kMinBlockSize;
    for (const update::ClientFile& file : update::ListClientFiles(release)) {
        manifest.files.push_back(update::ManifestEntry(file, manifest.block_size));
        // Each file is copied under the files folder at its own relative path next to the manifest
        // document.
        const fs::path copy = www / "win" / std::string(update::kManifestFilesFolder) / file.path;
        fs::create_directories(copy.parent_path());
        fs::copy_file(file.full, copy);
    }
    // The temporary stream is flushed and closed at the end of the statement.
    std::ofstream(www / "win" / std::string(update::kManifestDocument))
        << update::WriteManifest(manifest);
}

void Write(const fs::path& file, const std::string& content) {
    fs::create_directories(file.parent_path());
    // Binary mode writes the content byte for byte.
    std::ofstream(file, std::ios::binary) << content;
}

TEST_F(ClientAppTest, RepairWithAManifestFetchesOnlyTheDamagedFile) {
    const fs::path folder = folder_.path().toStdString();
    // The start-up task writes the registry store and a desktop shortcut under the home folder.
    const QByteArray home = qgetenv("HOME");
    // The old values are kept so they can be put back at the end.
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    QDir().mkpath(folder_.path() + "/home/Desktop");
    qputenv("HOME", (folder_.path() + "/home").toUtf8());
    qputenv("XDG_CONFIG_HOME", (folder_.path() + "/home/.config").toUtf8());
    Write(folder / "release/Game.exe", "game");
    // Exactly three blocks of 'm', so the damaged byte falls in one of them.
    Write(folder / "release/data/map.wzl", std::string(3 * update::kMinBlockSize, 'm'));
    Write(folder / "release/data/note.txt", "note");
    Publish(folder / "release", folder / "www");
    ManifestServer server(folder / "www");
    std::vector<QString> questions;
    SetMessagePresenter([&](const MessageBoxRequest& request) {
        questions.push_back(request.text);
        return true;
    });
    // Looks for an exact match among all the status texts recorded so far.
    const auto seen = [this](const std::string& text) {
        const auto texts = Texts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    };

    auto controller = MakeController(testing::DemoRecord("manifest", server.Url("/mod")));
    controller->Open();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return seen("更新完成：3 个文件已更新，下载 0.01 MB"); }, 60000));
    const fs::path map = folder / "GameClient3/data/map.wzl";
    ASSERT_TRUE(fs::exists(map));
    std::fstream damage(map, std::ios::binary | std::ios::in | std::ios::out);
    // kMinBlockSize + 5 lies in the second of the three blocks, so only that block of map.wzl
    // differs from the manifest.
    damage.seekp(update::kMinBlockSize + 5);
    damage.put('x');
    damage.close();

    // The presenter answers yes, and the one question asked must be the repair question.
    controller->Repair();
    EXPECT_EQ(questions, std::vector<QString>{
                             "确定要修复客户端吗？将校验全部文件，只下载损坏或缺少的部分。"});
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return seen("修复完成：1 个文件已修复，下载 0.00 MB"); }, 60000));
    std::ifstream repaired(map, std::ios::binary);
    // Matching the original content shows that the damaged block was fetched again.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(repaired), {}),
              std::string(3 * update::kMinBlockSize, 'm'));
    // The presenter and environment are reset so later tests see neither.
    SetMessagePresenter({});
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", config);
}

}  // namespace
}  // namespace launcher::ui
