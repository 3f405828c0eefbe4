// A launcher packed with the operator's release key against a hostile server on the path of its
// plain-HTTP catalogue. The server replays documents the operator really signed (older ones,
// ones signed for another file, expired ones), streams endless files, sends another character set
// in its headers and serves packages with more in them than was signed. Every document is signed
// with Debian's minisign, the signer an operator may use instead of launcherctl. The launcher
// must install nothing it was not meant to, and say in a red line what it refused and why.
#include <gtest/gtest.h>
#include <httplib.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "launcher_fixture.hpp"
#include "support/make_archive.hpp"

namespace launcher::testing {
namespace {

// Serves the test's folder with every JSON document labelled UTF-16, and endless bodies under
// /endless/ and for the full package; counts what it sent of those and logs each request.
class HostileServer {
  public:
    explicit HostileServer(const QString& root) {
        server_.set_mount_point("/", root.toStdString());
        server_.set_file_extension_and_mimetype_mapping("json", "application/json; charset=utf-16");
        server_.Get(R"(/(endless/.*|pk/mod_tarn\.zip))",
                    [this](const httplib::Request&, httplib::Response& response) {
                        response.set_chunked_content_provider(
                            "application/octet-stream",
                            [this](std::size_t offset, httplib::DataSink& sink) {
                                static const std::string block(64 * 1024, 'x');
                                if (offset >= kBound) {  // the test's own bound, never reached
                                    sink.done();
                                    return true;
                                }
                                endless_bytes_ += block.size();
                                return sink.write(block.data(), block.size());
                            });
                    });
        server_.set_logger([this](const httplib::Request& request, const httplib::Response&) {
            std::lock_guard lock(mutex_);
            requests_ << QString::fromStdString(request.path);
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~HostileServer() {
        server_.stop();
        thread_.join();
    }
    QString Base() const { return QString("http://127.0.0.1:%1").arg(port_); }
    std::int64_t EndlessBytes() const { return endless_bytes_; }
    QStringList Requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }

  private:
    static constexpr std::size_t kBound = 512u << 20;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::atomic<std::int64_t> endless_bytes_{0};
    std::mutex mutex_;
    QStringList requests_;
};

class TrustAttack : public LauncherEndToEnd {
  protected:
    void SetUp() override {
        LauncherEndToEnd::SetUp();
        key_ = folder_.path() + "/operator";
        Program generate("minisign", {"-G", "-W", "-p", key_ + ".pub", "-s", key_ + ".key"});
        ASSERT_EQ(generate.WaitForExit(30000), 0) << generate.StandardError().toStdString();
        hostile_ = std::make_unique<HostileServer>(root_);
        QDir().mkpath(root_ + "/pk");
    }

    // Signs `file` with minisign for `role`, with this release and an expiry this many days
    // from now (negative: in the past).
    void Sign(const QString& file, const QString& role, int release, int days = 30) {
        const QString expires =
            QDateTime::currentDateTimeUtc().addDays(days).toString("yyyy-MM-dd'T'HH:mm:ss'Z'");
        const QString comment =
            QString("timestamp:1\tfile:%1\trelease:%2\texpires:%3").arg(role).arg(release).arg(expires);
        Program sign("minisign", {"-S", "-s", key_ + ".key", "-m", file, "-x", file + ".minisig",
                                  "-t", comment});
        ASSERT_EQ(sign.WaitForExit(30000), 0) << sign.StandardError().toStdString();
    }
    // Writes a document into the served folder and signs it for its own name.
    void Publish(const QString& name, const QString& text, int release, int days = 30) {
        WriteText(root_ + "/" + name, text.toStdString());
        Sign(root_ + "/" + name, QFileInfo(name).fileName(), release, days);
    }

    // The launcher with the operator's key and these three catalogue addresses.
    QString KeyedLauncher(const QString& title, const QStringList& addresses) {
        const QString launcher = folder_.path() + "/" + title;
        const QString config = folder_.path() + "/" + title + ".json";
        WriteText(config, QString(R"({"Title":"%1","ServerListURL":"%2","ServerListURL2":"%3",)"
                                  R"("ServerListURL3":"%4","sAppName":"MirLauncher","nGMNum":7,"nGMChannel":3})")
                              .arg(title, addresses.value(0), addresses.value(1), addresses.value(2))
                              .toStdString());
        Program pack(LAUNCHERCTL, {"pack", "--launcher", LAUNCHER, "--config", config,
                                   "--release-key", key_ + ".pub", "-o", launcher});
        EXPECT_EQ(pack.WaitForExit(30000), 0) << pack.StandardError().toStdString();
        return launcher;
    }

    // Runs the launcher until each of `texts` has been printed; returns every line.
    QStringList RunUntil(const QString& launcher, const QStringList& texts) {
        Program run(launcher, {}, LauncherEnvironment(folder_.path()));
        for (const QString& text : texts)
            EXPECT_FALSE(run.WaitForLine(text).isEmpty())
                << text.toStdString() << "\n"
                << run.Lines().join('\n').toStdString() << run.StandardError().toStdString();
        run.Terminate();
        run.WaitForExit();
        return run.Lines();
    }

    QString ModInfo(const QString& extra = "") const {
        return QString(R"({"resVer":"","modData":[{"srvlist":"%1/srvlist.json","winURL":"%1/pk/"}]%2})")
            .arg(hostile_->Base(), extra);
    }

    QString key_;
    std::unique_ptr<HostileServer> hostile_;
};

// A signed catalogue is read as signed (UTF-8 whatever the header says, its signature found
// beside the path of an address with a query); afterwards an older signed catalogue, one signed
// for another file and an expired one are each refused, with their causes, and the backups are
// tried after each.
TEST_F(TrustAttack, OldMisplacedAndExpiredCataloguesAreRefused) {
    const QString h = hostile_->Base();
    Publish("mod.json", ModInfo(), 10);
    Sign(root_ + "/srvlist.json", "srvlist.json", 10);
    const QString launcher =
        KeyedLauncher("信任目录", {h + "/mod.json?v=2", h + "/moved.json", h + "/stale.json"});
    QStringList lines = RunUntil(launcher, {"服务器列表信息获取完毕"});
    EXPECT_TRUE(lines.contains("tree server: 龙城-畅通")) << lines.join('\n').toStdString();

    Publish("mod.json", ModInfo(), 9);  // really signed, but before release 10
    WriteText(root_ + "/moved.json", ModInfo().toStdString());
    Sign(root_ + "/moved.json", "mod.json", 11);
    Publish("stale.json", ModInfo(), 12, -3);
    lines = RunUntil(launcher, {"获取登陆器列表失败"});
    const QString expiry =
        QDateTime::currentDateTimeUtc().addDays(-3).toString("yyyy-MM-dd");
    for (const QString& refusal :
         {"status 1: 签名验证失败，已拒绝：" + h +
              "/mod.json?v=2 (release 9 is older than release 10 accepted before)",
          "status 1: 签名验证失败，已拒绝：" + h + "/moved.json (signed for mod.json, not for moved.json)",
          "status 1: 服务器列表的签名已于" + expiry + "过期，请告知运营者重新签名：" + h + "/stale.json"})
        EXPECT_TRUE(lines.contains(refusal)) << refusal.toStdString() << "\n"
                                             << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.filter("tree server:").isEmpty());
}

// Signed sizes bound every transfer: an endless package and an endless item stop at their
// signed size and are refused, an item without a size is never fetched, and nothing of them is
// left in the client.
TEST_F(TrustAttack, EndlessPackagesAndItemsStopAtTheirSignedSize) {
    const QString h = hostile_->Base();
    const QString zeros(64, '0');
    Publish("mod.json",
            ModInfo(QString(R"(,"updateItems":[)"
                            R"({"Url":"%1/endless/item.pak","FileName":"item.pak","Sha256":"%2","Size":1000},)"
                            R"({"Url":"%1/endless/unsized.pak","FileName":"unsized.pak","Sha256":"%2"}])")
                        .arg(h, zeros)),
            1);
    Sign(root_ + "/srvlist.json", "srvlist.json", 1);
    Publish("pk/mod_tarn_version.txt",
            QString(R"({"version":"2.0","packages":{"mod_tarn.zip":{"sha256":"%1","size":5000}}})")
                .arg(zeros),
            1);
    const QString launcher = KeyedLauncher("信任大小", {h + "/mod.json"});
    const QStringList refusals{
        "status 1: 签名验证失败，已拒绝：mod_tarn.zip (larger than the 5000 bytes published for it)",
        "status 1: 签名验证失败，已拒绝：item.pak (larger than the 1000 bytes published for it)",
        "status 1: 签名验证失败，已拒绝：unsized.pak (the signed document names no size for it)"};
    const QStringList lines = RunUntil(launcher, refusals);
    for (const QString& refusal : refusals)
        EXPECT_TRUE(lines.contains(refusal)) << refusal.toStdString() << "\n"
                                             << lines.join('\n').toStdString();
    EXPECT_LT(hostile_->EndlessBytes(), 16 << 20);  // what the sockets held, not the disk
    const QString client = folder_.path() + "/GameClient3";
    EXPECT_FALSE(QFileInfo::exists(client + "/item.pak"));
    EXPECT_FALSE(QFileInfo::exists(client + "/unsized.pak"));
    EXPECT_FALSE(QFileInfo::exists(client + "/mod_tarn.zip"));
    EXPECT_FALSE(hostile_->Requests().contains("/endless/unsized.pak"));
}

// An older version document cannot roll the game back: not one signed before the last one
// accepted, nor a newly signed one naming an older version than the client's copy.
TEST_F(TrustAttack, TheGameIsNeverRolledBack) {
    const QString h = hostile_->Base();
    const QString client = folder_.path() + "/GameClient3";
    QDir().mkpath(client);
    ASSERT_TRUE(QFile::copy(FAKE_GAME, client + "/Game.exe"));
    WriteText(client + "/mod_tarn_version.txt", R"({"version":"2.0"})");
    Publish("mod.json", ModInfo(), 1);
    Sign(root_ + "/srvlist.json", "srvlist.json", 1);
    const QString launcher = KeyedLauncher("信任版本", {h + "/mod.json"});
    const QString patch = QString(R"({"version":"%1","packages":{"mod_tarn_patch.zip":)"
                                  R"({"sha256":"%2","size":10}}})");
    const QString document = h + "/pk/mod_tarn_version.txt";
    Publish("pk/mod_tarn_version.txt", patch.arg("1.9", QString(64, '0')), 20);
    const QString older = "status 1: 签名验证失败，已拒绝：" + document +
                          " (version 1.9 is older than the installed 2.0)";
    RunUntil(launcher, {older});

    Publish("pk/mod_tarn_version.txt", patch.arg("2.1", QString(64, '0')), 19);
    RunUntil(launcher, {"status 1: 签名验证失败，已拒绝：" + document +
                        " (release 19 is older than release 20 accepted before)"});
    EXPECT_FALSE(hostile_->Requests().contains("/pk/mod_tarn_patch.zip"));
    QFile copy(client + "/mod_tarn_version.txt");
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray(R"({"version":"2.0"})"));
}

// A self-update package signed by the digest of its launcher entry alone would let other
// entries through: the signed digest must be the package's own, so this one is refused whole.
TEST_F(TrustAttack, ASelfUpdatePackageWithUnsignedEntriesInstallsNothing) {
    const QString h = hostile_->Base();
    const QString title = "信任自更新";
    const std::string entry = (folder_.path() + "/new_launcher").toStdString();
    WriteText(QString::fromStdString(entry), "#!/bin/sh\necho new\n");
    ASSERT_TRUE(MakeArchive("zip", (root_ + "/lv.zip").toStdString(),
                            {title.toStdString() + "=#!/bin/sh\necho new\n",
                             "GameClient3/Game.exe=not signed"}));
    const QString launcher_record =
        QString(R"(,"launcher":{"LoginVerURL":"%1/lv.zip","LoginVerFile":"%2","LoginVerZip":1,)"
                R"("LoginVerMD5":"%3","LoginVerSha256":"%4","LoginVerSize":%5})")
            .arg(h, title,
                 HashOf(QString::fromStdString(entry), QCryptographicHash::Md5),
                 HashOf(QString::fromStdString(entry), QCryptographicHash::Sha256))
            .arg(QFileInfo(root_ + "/lv.zip").size());
    Publish("mod.json", ModInfo(launcher_record), 1);
    Sign(root_ + "/srvlist.json", "srvlist.json", 1);
    const QString launcher = KeyedLauncher(title, {h + "/mod.json"});
    const QString before = HashOf(launcher, QCryptographicHash::Sha256);
    RunUntil(launcher,
             {"status 1: 签名验证失败，已拒绝：" + title + " (its sha256 differs from the signed one)"});
    EXPECT_EQ(HashOf(launcher, QCryptographicHash::Sha256), before);
    EXPECT_FALSE(QFileInfo::exists(folder_.path() + "/GameClient3/Game.exe"));
    EXPECT_TRUE(QDir(folder_.path() + "/tmp").entryList(QDir::Files).filter(".sh").isEmpty());
}

}  // namespace
}  // namespace launcher::testing
