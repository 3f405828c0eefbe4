// A packed launcher replaces itself with the newer packed launcher its catalogue publishes, and
// keeps itself when the published digest does not match what is fetched.
#include <gtest/gtest.h>
#include <signal.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "launcher_fixture.hpp"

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
        return QDir(folder_.path() + "/tmp").entryList({"upd-*", "*.sh"}, QDir::AllEntries);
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
    EXPECT_EQ(process_.exitCode(), 0);
    EXPECT_EQ(Count("status 0: 登陆器更新完成，请重新打开登陆器"), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Md5Of(launcher_) == new_digest_; }, 15000));
    EXPECT_TRUE(QFileInfo(launcher_).isExecutable());
    EXPECT_FALSE(PassedTheSelfUpdate());
    ASSERT_TRUE(QTest::qWaitFor([&] { return PassedTheSelfUpdate(); }, 30000))
        << Count("检查登陆器版本...");
    EXPECT_EQ(Count("status 0: 检查登陆器版本..."), 2);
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
