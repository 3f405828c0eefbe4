// A launcher packed with the operator's release key refuses a catalogue without a valid
// signature (and takes the signed backup instead) and a self-update whose launcher is not the
// one the signed catalogue names.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "launcher_fixture.hpp"

namespace launcher::testing {
namespace {

class ReleaseKeyLauncher : public LauncherEndToEnd {
  protected:
    void Launcherctl(const QStringList& arguments) {
        Program run(LAUNCHERCTL, arguments);
        ASSERT_EQ(run.WaitForExit(30000), 0) << run.StandardError().toStdString();
    }
    void Sign(const QString& file) { Launcherctl({"sign", file, "--key", key_ + ".key"}); }

    QString key_;
};

TEST_F(ReleaseKeyLauncher, RefusesTheForgedCatalogueAndTheForgedSelfUpdate) {
    key_ = folder_.path() + "/operator";
    Launcherctl({"key", "generate", "--unencrypted", "-o", key_});
    const QString launcher = Pack("签名登陆器", base_ + "/mod.json", base_ + "/backup.json");
    Launcherctl({"pack", "--launcher", launcher, "--config", folder_.path() + "/签名登陆器.json",
                 "--release-key", key_ + ".pub", "-o", launcher});
    // The published launcher's MD5 is right, but its sha256 is not the signed one.
    QFile::copy(LAUNCHER, root_ + "/launcher_new");
    WriteText(root_ + "/backup.json",
              QString(R"({"resVer":"1","modData":[{"srvlist":"%1/srvlist.json"}],)"
                      R"("launcher":{"LoginVerURL":"%1/launcher_new","LoginVerFile":"签名登陆器",)"
                      R"("LoginVerMD5":"%2","LoginVerSha256":"%3","LoginVerSize":%4,)"
                      R"("LoginVerKind":0}})")
                  .arg(base_, HashOf(root_ + "/launcher_new", QCryptographicHash::Md5),
                       QString(64, '0'))
                  .arg(QFileInfo(root_ + "/launcher_new").size())
                  .toStdString());
    Sign(root_ + "/backup.json");
    Sign(root_ + "/srvlist.json");
    // mod.json, the main address, is valid JSON without a signature.
    const QString before = HashOf(launcher, QCryptographicHash::Sha256);

    Program run(launcher, {}, LauncherEnvironment(folder_.path()));
    ASSERT_FALSE(run.WaitForLine("服务器列表信息获取完毕", 30000).isEmpty())
        << run.StandardError().toStdString();
    ASSERT_FALSE(run.WaitForLine("status 1: 签名验证失败，已拒绝：签名登陆器 (its sha256 differs "
                                 "from the signed one)",
                                 30000)
                     .isEmpty());
    const QStringList lines = run.Lines();
    EXPECT_TRUE(lines.contains("status 1: 签名验证失败，已拒绝：" + base_ +
                               "/mod.json (no signature (.minisig) could be fetched)"))
        << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("status 0: 获取主服务器列表信息失败,正在尝试获取1号备用列表"));
    EXPECT_TRUE(lines.contains("tree server: 龙城-畅通"));
    EXPECT_EQ(HashOf(launcher, QCryptographicHash::Sha256), before);
    run.Terminate();
    EXPECT_EQ(run.WaitForExit(), 0);
}

}  // namespace
}  // namespace launcher::testing
