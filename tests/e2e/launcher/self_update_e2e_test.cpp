// A packed launcher replaces itself with the newer packed launcher its catalogue publishes, and
// keeps itself when the published digest does not match what is fetched.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "launcher_fixture.hpp"
#include "support/make_archive.hpp"

namespace launcher::testing {
namespace {

QString Md5Of(const QString& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(in.readAll(), QCryptographicHash::Md5).toHex();
}

// The processes whose program is `file` (a replaced program no longer counts).
QList<pid_t> ProcessesOf(const QString& file) {
    QList<pid_t> found;
    const QString target = QFileInfo(file).canonicalFilePath();
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (number && QFileInfo("/proc/" + entry + "/exe").symLinkTarget() == target)
            found << pid;
    }
    return found;
}

class LauncherSelfUpdate : public LauncherEndToEnd {
  protected:
    // Packs the old launcher and publishes a newer one (another catalogue backup address, so
    // other bytes) with `digest`, or with its own digest when `digest` is empty.
    void Publish(const QString& digest = {}) {
        const QString published = Pack("自更新", base_ + "/mod.json", base_ + "/backup.json");
        ASSERT_TRUE(QFile::rename(published, root_ + "/launcher_new"));
        new_digest_ = Md5Of(root_ + "/launcher_new");
        launcher_ = Pack("自更新", base_ + "/mod.json");
        ASSERT_NE(Md5Of(launcher_), new_digest_);
        old_digest_ = Md5Of(launcher_);
        WriteText(root_ + "/mod.json",
                  QString(R"({"resVer":"1","modData":[{"srvlist":"%1/srvlist.json"}],)"
                          R"("launcher":{"LoginVerURL":"%1/launcher_new","LoginVerFile":"自更新",)"
                          R"("LoginVerMD5":"%2","LoginVerKind":0,"LoginVerZip":false}})")
                      .arg(base_, digest.isEmpty() ? new_digest_ : digest)
                      .toStdString());
    }
    // Publishes the newer launcher in a ZIP package with a companion file instead.
    void PublishPackage() {
        Publish();
        const std::string script =
            "import sys, zipfile\n"
            "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
            "    z.write(sys.argv[2], '自更新')\n"
            "    z.writestr('data/新版.txt', 'companion')\n";
        const QString package = root_ + "/launcher_new.zip";
        ASSERT_EQ(std::system(("python3 -c " + ShellQuote(script) + " " +
                               ShellQuote(package.toStdString()) + " " +
                               ShellQuote((root_ + "/launcher_new").toStdString()))
                                  .c_str()),
                  0);
        WriteText(
            root_ + "/mod.json",
            QString(R"({"resVer":"1","modData":[{"srvlist":"%1/srvlist.json"}],)"
                    R"("launcher":{"LoginVerURL":"%1/launcher_new.zip","LoginVerFile":"自更新",)"
                    R"("LoginVerMD5":"%2","LoginVerKind":0,"LoginVerZip":true}})")
                .arg(base_, new_digest_)
                .toStdString());
    }
    // Runs the packed launcher with its output (and its successor's) appended to a log.
    void Start() {
        log_ = folder_.path() + "/launcher.log";
        process_.setProcessEnvironment(LauncherEnvironment(folder_.path()));
        // Files, not pipes: the successor writes to them after this process has ended.
        process_.setStandardOutputFile(log_, QIODevice::Append);
        process_.setStandardErrorFile(folder_.path() + "/launcher.err", QIODevice::Append);
        process_.start(launcher_, {});
        ASSERT_TRUE(process_.waitForStarted(5000));
    }
    // The desktop shortcut is made only after the self-update step has let the launcher go on.
    bool PassedTheSelfUpdate() {
        return !QDir(folder_.path() + "/home/Desktop").entryList(QDir::Files).isEmpty();
    }
    // Fetched files and swap scripts still in the temporary folder.
    QStringList LeftInTemp() {
        const QRegularExpression extraction("^[0-9A-F]{32}$");
        QStringList left;
        for (const QString& name : QDir(folder_.path() + "/tmp").entryList(QDir::AllEntries)) {
            if (name.startsWith("upd-") || name.endsWith(".sh") ||
                extraction.match(name).hasMatch())
                left << name;
        }
        return left;
    }
    int Count(const QString& text) {
        QFile in(log_);
        return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()).count(text) : 0;
    }
    void TearDown() override {
        for (pid_t pid : ProcessesOf(launcher_))
            ::kill(pid, SIGTERM);
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    QString launcher_, log_, new_digest_, old_digest_;
    QProcess process_;
};

TEST_F(LauncherSelfUpdate, TheOldLauncherEndsAndTheNewOneRunsWithoutUpdatingAgain) {
    Publish();
    Start();
    ASSERT_TRUE(process_.waitForFinished(30000));
    // Checked at once: the successor may already be starting, and it gets past the step soon.
    EXPECT_FALSE(PassedTheSelfUpdate());
    EXPECT_EQ(process_.exitCode(), 0);
    EXPECT_EQ(Count("status 0: 登陆器更新完成，请重新打开登陆器"), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Md5Of(launcher_) == new_digest_; }, 60000));
    EXPECT_TRUE(QFileInfo(launcher_).isExecutable());
    ASSERT_TRUE(QTest::qWaitFor([&] { return PassedTheSelfUpdate(); }, 30000))
        << Count("检查登陆器版本...");
    EXPECT_EQ(Count("status 0: 检查登陆器版本..."), 2);
    EXPECT_EQ(Count("开始下载登陆器..."), 1);
    EXPECT_EQ(ProcessesOf(launcher_).size(), 1);
    EXPECT_TRUE(LeftInTemp().isEmpty()) << LeftInTemp().join(' ').toStdString();
}

TEST_F(LauncherSelfUpdate, APackageBringsTheLauncherAndItsCompanionFiles) {
    PublishPackage();
    Start();
    ASSERT_TRUE(process_.waitForFinished(30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return PassedTheSelfUpdate(); }, 30000));
    EXPECT_EQ(Md5Of(launcher_), new_digest_);
    QFile companion(folder_.path() + "/data/新版.txt");
    ASSERT_TRUE(companion.open(QIODevice::ReadOnly));
    EXPECT_EQ(companion.readAll(), "companion");
    EXPECT_EQ(Count("开始下载登陆器..."), 1);
    EXPECT_EQ(ProcessesOf(launcher_).size(), 1);
    EXPECT_TRUE(LeftInTemp().isEmpty()) << LeftInTemp().join(' ').toStdString();
}

TEST_F(LauncherSelfUpdate, AWrongDigestReplacesNothing) {
    Publish(QString(32, 'a'));
    Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return PassedTheSelfUpdate(); }, 30000));
    EXPECT_EQ(Count("status 1: 登陆器更新失败：自更新"), 1);
    EXPECT_EQ(Count("登陆器更新完成"), 0);
    EXPECT_EQ(process_.state(), QProcess::Running);
    EXPECT_EQ(Md5Of(launcher_), old_digest_);
    EXPECT_TRUE(LeftInTemp().isEmpty()) << LeftInTemp().join(' ').toStdString();
}

}  // namespace
}  // namespace launcher::testing
