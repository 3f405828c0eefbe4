// The packed launcher updates a client from a published release manifest: only changed files
// and blocks are fetched, a wrong block is never installed, a run killed mid-file resumes
// without fetching again what it verified, and the player's own files are left alone.
#include <gtest/gtest.h>

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "launcher_process.hpp"
#include "support/refused_port.hpp"

namespace launcher::testing {
namespace {

// Block size handed to `release make` and used for every offset below. big.pak is 40 * 65536 + 10
// bytes, so its manifest has 41 blocks, the last holding 10 bytes.
constexpr qint64 kBlock = 65536;

// Fills `size` bytes from a linear congruential sequence, keeping bits 16 to 23 of each state. The
// same seed always gives the same bytes, so every run publishes an identical big.pak.
QByteArray Noise(qint64 size, quint32 seed) {
    QByteArray bytes(size, '\0');
    for (qint64 i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        bytes[i] = static_cast<char>(seed >> 16);
    }
    return bytes;
}

// Creates the parent folders first so nested release paths can be written. On a failed open,
// ASSERT_TRUE returns from this void helper and fails the test. The file is closed when `file`
// goes out of scope.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A missing or unreadable file reads as an empty array, so comparisons report a mismatch instead
// of throwing.
QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One ranged request from the server log: `file` is relative to mod_tarn_files, and `first` and
// `last` are inclusive byte offsets.
struct Fetch {
    QString file;
    qint64 first = 0;
    qint64 last = -1;
};

// The range requests for published files a server's log shows.
std::vector<Fetch> FilesFetched(const QStringList& lines);

// The server logs a request once its answer is sent, which may be after the launcher printed
// its end line: wait for `count` of them, and a little longer for any beyond.
std::vector<Fetch> FilesFetchedOnceLogged(Program& server, std::size_t count) {
    // Waits up to 10 s for the log to hold at least `count` file requests.
    EXPECT_TRUE(QTest::qWaitFor([&] { return FilesFetched(server.Lines()).size() >= count; }, 10000));
    // The extra 300 ms lets any surplus request reach the log, so a size check catches it.
    QTest::qWait(300);
    return FilesFetched(server.Lines());
}

std::vector<Fetch> FilesFetched(const QStringList& lines) {
    // Only 206 answers under /win/mod_tarn_files/ match, so manifest and catalogue fetches are not
    // counted. "GET /win/mod_tarn_files/data/big.pak 206 bytes=458752-524287" gives {data/big.pak,
    // 458752, 524287}.
    static const QRegularExpression form(
        R"(GET /win/mod_tarn_files/(\S+) 206 bytes=(\d+)-(\d+))");
    std::vector<Fetch> fetches;
    for (const QString& line : lines) {
        const QRegularExpressionMatch match = form.match(line);
        if (match.hasMatch())
            fetches.push_back(
                {match.captured(1), match.captured(2).toLongLong(), match.captured(3).toLongLong()});
    }
    return fetches;
}

class ManifestUpdate : public ::testing::Test {
  protected:
    // Builds a four-file release and publishes it as 1.0 into www/win before any server runs. Each
    // test then starts its own server.
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        QDir().mkpath(www_);
        WriteBytes(release_ + "/Game.exe", "game");
        WriteBytes(release_ + "/data/a.txt", "a");
        WriteBytes(release_ + "/data/b.txt", "b");
        WriteBytes(release_ + "/data/big.pak", Noise(40 * kBlock + 10, 1));
        Publish("1.0");
    }

    // Rewrites www/win from `release_` with the fixed block size; tests call it again to publish a
    // changed release over the old one.
    void Publish(const QString& version) {
        Program make(LAUNCHERCTL, {"release", "make", release_, www_ + "/win", "--version",
                                   version, "--block-size", QString::number(kBlock)});
        ASSERT_EQ(make.WaitForExit(), 0) << make.StandardError().toStdString();
    }

    std::unique_ptr<Program> Serve(const QStringList& options = {}) {
        return ServeRoot(www_, base_, options);
    }

    // A server of `root`, whose address goes to `base`.
    static std::unique_ptr<Program> ServeRoot(const QString& root, std::string& base,
                                              const QStringList& options = {}) {
        auto server = std::make_unique<Program>(
            LAUNCHERCTL, QStringList{"serve", "--http", "127.0.0.1:0", "--root", root} + options);
        // Port 0 lets the system pick a free port; the real one is read back from the server's
        // "listening on" line.
        const int port = PortOf(server->WaitForLine("listening on http://"));
        EXPECT_GT(port, 0);
        base = "http://127.0.0.1:" + std::to_string(port);
        return server;
    }

    // The catalogue on the server serving it names `files_base` for the files.
    QString PackLauncher() {
        // Uses `base_`, so a server must have been started through Serve before this is called.
        WriteText(www_ + "/srv.json",
                  R"({"custom":{},"serverGroup":[{"tag":1,"name":"区"}],"serverData":[]})");
        PointCatalogueAt(base_);
        const QString config = folder_.path() + "/config.json";
        WriteText(config, R"({"Title":"清单更新","ServerListURL":")" + base_ +
                              R"(/mod.json","sAppName":"MirLauncher","nGMNum":7,"nGMChannel":4})");
        const QString launcher = folder_.path() + "/清单更新";
        Program pack(LAUNCHERCTL,
                     {"pack", "--launcher", LAUNCHER, "--config", config, "-o", launcher});
        EXPECT_EQ(pack.WaitForExit(), 0) << pack.StandardError().toStdString();
        return launcher;
    }

    // With `mirrors`: the JSON of winMirrors.
    void PointCatalogueAt(const std::string& files_base, const std::string& mirrors = {}) {
        // srvlist always stays on `base_`, while winURL and the optional mirrors may point at
        // other servers.
        WriteText(www_ + "/mod.json",
                  R"({"resVer":"","modData":[{"srvlist":")" + base_ + R"(/srv.json","winURL":")" +
                      files_base + R"(/win/")" +
                      (mirrors.empty() ? "" : R"(,"winMirrors":)" + mirrors) + "}]}");
    }

    // Runs the launcher until `line` is printed, then closes it.
    void RunUntil(const QString& launcher, const QString& line) {
        Program run(launcher, {}, LauncherEnvironment(folder_.path()));
        EXPECT_FALSE(run.WaitForLine(line, 60000).isEmpty())
            << line.toStdString() << "\n" << run.Lines().join("\n").toStdString();
        // The launcher keeps running after its end line, so it is terminated and must exit with 0.
        run.Terminate();
        EXPECT_EQ(run.WaitForExit(), 0);
    }

    void ExpectClientMatchesRelease() {
        for (const char* name : {"Game.exe", "data/a.txt", "data/b.txt", "data/big.pak"})
            EXPECT_EQ(ReadBytes(client_ + "/" + name), ReadBytes(release_ + "/" + name))
                << name;
    }

    QTemporaryDir folder_;
    QString www_ = folder_.path() + "/www";
    QString release_ = folder_.path() + "/release";
    QString client_ = folder_.path() + "/GameClient4";
    std::string base_;
};

TEST_F(ManifestUpdate, ASecondReleaseFetchesOnlyWhatChangedAndRepairsADamagedFile) {
    const auto server = Serve({"--throttle", "2000000"});
    const QString launcher = PackLauncher();
    // A file that is not part of the release; the update must leave it untouched.
    WriteBytes(client_ + "/screenshots/mine.png", "the player's own");
    {
        Program run(launcher, {}, LauncherEnvironment(folder_.path()));
        // 2.50 MB is 40 * 65536 + 10 bytes of big.pak plus 6 bytes for the three small files:
        // 2621456 / 1048576 is about 2.50.
        EXPECT_FALSE(run.WaitForLine("progress: 需要下载 2.50 MB").isEmpty());
        EXPECT_FALSE(run.WaitForLine("status 0: 更新完成：4 个文件已更新，下载 2.50 MB").isEmpty());
        run.Terminate();
        EXPECT_EQ(run.WaitForExit(), 0);
    }
    ExpectClientMatchesRelease();
    const std::size_t first_run = FilesFetchedOnceLogged(*server, 4).size();
    EXPECT_EQ(first_run, 4u);  // one request for each file: its blocks are adjacent

    QByteArray big = ReadBytes(release_ + "/data/big.pak");
    // Flipping one bit at 7 * 65536 + 3 changes only block 7 of big.pak in the new manifest.
    big[7 * kBlock + 3] = static_cast<char>(big[7 * kBlock + 3] ^ 1);
    WriteBytes(release_ + "/data/big.pak", big);
    WriteBytes(release_ + "/data/a.txt", "a, changed");
    Publish("2.0");
    // b.txt is unchanged in the release but differs on disk, so the launcher must fetch it again.
    WriteBytes(client_ + "/data/b.txt", "x");  // damaged on the player's disk
    // 0.06 MB is block 7 (65536 bytes) plus "a, changed" (10) plus "b" (1): 65547 / 1048576 rounds
    // to 0.06.
    RunUntil(launcher, "status 0: 更新完成：3 个文件已更新，下载 0.06 MB");
    const std::vector<Fetch> all = FilesFetchedOnceLogged(*server, first_run + 3);
    // The server's log spans both runs, so the first run's requests are dropped.
    std::vector<Fetch> second(all.begin() + static_cast<std::ptrdiff_t>(first_run), all.end());
    ASSERT_EQ(second.size(), 3u);
    // Two files are fetched at once: their requests come in either order.
    std::sort(second.begin(), second.end(),
              [](const Fetch& a, const Fetch& b) { return a.file < b.file; });
    EXPECT_EQ(second[0].file, "data/a.txt");
    EXPECT_EQ(second[1].file, "data/b.txt");
    EXPECT_EQ(second[2].file, "data/big.pak");
    // Only the changed block is fetched: bytes 458752 to 524287.
    EXPECT_EQ(second[2].first, 7 * kBlock);
    EXPECT_EQ(second[2].last, 8 * kBlock - 1);
    ExpectClientMatchesRelease();
    EXPECT_EQ(ReadBytes(client_ + "/screenshots/mine.png"), "the player's own");
    EXPECT_EQ(ReadBytes(client_ + "/mod_tarn_version.txt"), R"({"version":"2.0"})");
    // A finished update leaves no journal behind.
    EXPECT_FALSE(QFileInfo::exists(client_ + "/mod_tarn_manifest.journal"));
}

TEST_F(ManifestUpdate, AWrongBlockIsNeverInstalledAndAKilledRunResumes) {
    // Throttled so the later run can be stopped partway through big.pak.
    const auto slow = Serve({"--throttle", "400000"});
    const QString launcher = PackLauncher();
    const QByteArray good = ReadBytes(www_ + "/win/mod_tarn_files/data/big.pak");
    QByteArray lying = good;
    // Only the served copy is damaged, in block 5; the manifest still describes the good bytes.
    lying[5 * kBlock + 9] = static_cast<char>(lying[5 * kBlock + 9] ^ 0x40);
    WriteBytes(www_ + "/win/mod_tarn_files/data/big.pak", lying);
    RunUntil(launcher, "status 1: 更新失败：data/big.pak (block 5: " + QString::fromStdString(base_) +
                           "/win/: the block differs from the manifest)");
    // The failed file is never put in place, and without a complete update no version is recorded.
    // The small file fetched alongside it is still installed.
    EXPECT_FALSE(QFileInfo::exists(client_ + "/data/big.pak"));
    EXPECT_FALSE(QFileInfo::exists(client_ + "/mod_tarn_version.txt"));
    EXPECT_EQ(ReadBytes(client_ + "/data/a.txt"), "a");
    const QString journal = client_ + "/mod_tarn_manifest.journal";
    // Blocks 0 to 4 were verified and journaled before the bad block stopped the run.
    EXPECT_TRUE(ReadBytes(journal).contains("block 4 data/big.pak\n"));
    EXPECT_FALSE(ReadBytes(journal).contains("block 5 data/big.pak\n"));

    WriteBytes(www_ + "/win/mod_tarn_files/data/big.pak", good);
    {
        Program run(launcher, {}, LauncherEnvironment(folder_.path()));
        // The run is stopped once block 12 appears in the journal, when `run` leaves scope.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return ReadBytes(journal).count("block 12 data/big.pak") == 1; }, 60000));
    }  // killed mid-file
    // Each verified block adds one line ending in " data/big.pak"; the extra "part" line is
    // subtracted.
    const qint64 verified = ReadBytes(journal).count(" data/big.pak\n") - 1;  // less "part"
    EXPECT_GE(verified, 13);

    // The new server is unthrottled. Serve overwrites `base_`, so the catalogue, still fetched
    // from the slow server at the packed address, is rewritten to name the fast one.
    const auto fast = Serve();
    PointCatalogueAt(base_);
    RunUntil(launcher, "status 0: 更新完成：1 个文件已更新");
    const std::vector<Fetch> fetched = FilesFetchedOnceLogged(*fast, 1);
    ASSERT_EQ(fetched.size(), 1u);
    EXPECT_EQ(fetched[0].file, "data/big.pak");
    // The resumed fetch starts at the first unverified block. With 13 verified, it starts at 13 *
    // 65536 = 851968 in one request.
    EXPECT_EQ(fetched[0].first, verified * kBlock);
    ExpectClientMatchesRelease();
    EXPECT_FALSE(QFileInfo::exists(client_ + "/data/big.pak.part"));
}

TEST_F(ManifestUpdate, AKeyedLauncherTakesOnlyASignedManifest) {
    const auto server = Serve();
    const QString launcher = PackLauncher();
    // Base path for the key pair; launcherctl writes `.key` and `.pub` beside it.
    const QString key = folder_.path() + "/operator";
    const auto launcherctl = [](const QStringList& arguments) {
        Program run(LAUNCHERCTL, arguments);
        EXPECT_EQ(run.WaitForExit(30000), 0) << run.StandardError().toStdString();
    };
    launcherctl({"key", "generate", "--unencrypted", "-o", key});
    // Repacks the same launcher in place so it only takes content signed with this key.
    launcherctl({"pack", "--launcher", launcher, "--config", folder_.path() + "/config.json",
                 "--release-key", key + ".pub", "-o", launcher});
    for (const QString name : {"mod.json", "srv.json"})
        launcherctl({"sign", www_ + "/" + name, "--key", key + ".key", "--comment",
                     "file:" + name + "\trelease:1\texpires:2099-01-01T00:00:00Z"});
    // Republishes 1.0 with its manifest signed, replacing the unsigned one from SetUp.
    launcherctl({"release", "make", release_, www_ + "/win", "--version", "1.0", "--block-size",
                 QString::number(kBlock), "--key", key + ".key"});
    RunUntil(launcher, "status 0: 更新完成：4 个文件已更新");
    ExpectClientMatchesRelease();

    // A manifest the operator did not sign: its old signature no longer matches.
    WriteBytes(release_ + "/data/a.txt", "a, unsigned");
    // Publishes without `--key`, so the new manifest carries no valid signature.
    Publish("2.0");
    RunUntil(launcher, "status 1: 签名验证失败，已拒绝：" + QString::fromStdString(base_) +
                           "/win/mod_tarn_manifest.json");
    // A refused manifest changes nothing: the file and the recorded version stay at 1.0.
    EXPECT_EQ(ReadBytes(client_ + "/data/a.txt"), "a");
    EXPECT_EQ(ReadBytes(client_ + "/mod_tarn_version.txt"), R"({"version":"1.0"})");
}

// Mirrors before winURL that refuse, answer errors or serve a damaged block, and a slow
// winURL: the client comes right, and the liar is asked for nothing of that file after its lie.
// Without winURL every mirror fails the block: the red line names it and the last cause.
TEST_F(ManifestUpdate, DeadErroringAndLyingMirrorsStillBringTheRelease) {
    // `lies` gets the real manifest and small files but a damaged big.pak; `nothing` stays empty,
    // so every file request to it fails.
    const QString lies = folder_.path() + "/lies";
    const QString nothing = folder_.path() + "/nothing";
    QDir().mkpath(nothing);
    for (const char* name : {"mod_tarn_manifest.json", "mod_tarn_files/Game.exe",
                             "mod_tarn_files/data/a.txt", "mod_tarn_files/data/b.txt"})
        WriteBytes(lies + "/win/" + name, ReadBytes(www_ + "/win/" + name));
    QByteArray damaged = ReadBytes(www_ + "/win/mod_tarn_files/data/big.pak");
    damaged[5 * kBlock + 9] = static_cast<char>(damaged[5 * kBlock + 9] ^ 0x40);
    WriteBytes(lies + "/win/mod_tarn_files/data/big.pak", damaged);
    // The throttled real server is the winURL, so the mirrors get a chance to serve first.
    const auto slow = Serve({"--throttle", "2000000"});
    std::string liar_base;
    std::string erroring_base;
    const auto liar = ServeRoot(lies, liar_base);
    const auto erroring = ServeRoot(nothing, erroring_base);
    RefusedPort dead;
    // Per the comment above, the mirror at this address refuses connections.
    const std::string dead_base = "http://127.0.0.1:" + std::to_string(dead.Port());
    const QString launcher = PackLauncher();
    const auto mirror = [](const std::string& base, int priority) {
        return R"({"url":")" + base + R"(/win/","priority":)" + std::to_string(priority) + "}";
    };
    // The dead and erroring mirrors get priority 0 and the liar gets priority 1.
    PointCatalogueAt(base_, "[" + mirror(dead_base, 0) + "," + mirror(erroring_base, 0) + "," +
                                mirror(liar_base, 1) + "]");

    RunUntil(launcher, "status 0: 更新完成：4 个文件已更新");
    ExpectClientMatchesRelease();
    const std::vector<Fetch> from_liar = FilesFetchedOnceLogged(*liar, 1);
    // After its bad block 5, the liar is asked for nothing more of big.pak, so exactly one of its
    // requests names that file.
    EXPECT_EQ(std::count_if(from_liar.begin(), from_liar.end(),
                            [](const Fetch& fetch) { return fetch.file == "data/big.pak"; }),
              1);

    // Which mirror is tried last for the block depends on the order of earlier penalties: the
    // line names the block and some mirror's cause.
    QDir(client_).removeRecursively();
    // The liar becomes the winURL and only failing mirrors remain, so no source can supply a good
    // block 5.
    PointCatalogueAt(liar_base, "[" + mirror(dead_base, 0) + "," + mirror(erroring_base, 0) + "]");
    // Matches only up to the address prefix, because which mirror's cause ends the line varies
    // between runs.
    RunUntil(launcher, "status 1: 更新失败：data/big.pak (block 5: http://127.0.0.1:");
    EXPECT_FALSE(QFileInfo::exists(client_ + "/data/big.pak"));
}

}  // namespace
}  // namespace launcher::testing
