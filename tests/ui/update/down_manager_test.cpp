// The package pipeline's display and the update-item runs in a headless window, against
// launcherctl serve on 127.0.0.1.
#include "ui/update/down_manager.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/update/manifest.hpp"
#include "core/update/manifest_make.hpp"
#include "support/make_archive.hpp"
#include "support/read_file.hpp"
#include "support/serve_process.hpp"
#include "ui/skin/controls.hpp"
#include "ui/skin/main_form.hpp"
#include "ui/update/update_runs.hpp"

namespace launcher::ui {
namespace {

namespace fs = std::filesystem;

using testing::ReadAll;

// Each test gets its own folder under the temp directory, named by process id and test name: root
// is served, client and home are install targets, and tmp becomes TMPDIR with owner-only access.
class UpdateDisplay : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = fs::path(::testing::TempDir()) /
                  ("ui_update_" + std::to_string(::getpid()) + "_" + info->name());
        // Clears anything left by an earlier run with the same process id and test name.
        fs::remove_all(folder_);
        for (const char* sub : {"root/win", "client", "home", "tmp"})
            fs::create_directories(folder_ / sub);
        ::chmod((folder_ / "tmp").c_str(), 0700);
        ::setenv("TMPDIR", (folder_ / "tmp").c_str(), 1);
        form_.BuildDefaultLayout("test");
        // The bars are parented to the form, which owns and deletes them.
        cur_ = new TuCurProgressBar(&form_);
        all_ = new TuAllProgressBar(&form_);
    }
    void TearDown() override {
        ::unsetenv("TMPDIR");
        fs::remove_all(folder_);
    }

    // Port 0 lets the system choose a free port; ListeningPort reads back the one launcherctl
    // actually bound.
    std::string Serve(const std::vector<std::string>& options) {
        std::vector<std::string> arguments = {"serve", "--http", "127.0.0.1:0", "--root",
                                              (folder_ / "root").string()};
        arguments.insert(arguments.end(), options.begin(), options.end());
        serve_ = std::make_unique<testing::ServeProcess>(LAUNCHERCTL, arguments);
        return "http://127.0.0.1:" + std::to_string(testing::ListeningPort(*serve_));
    }

    // Dereferenced unchecked, so the default layout must have created a TuInfLable.
    TuInfLable& Label() { return *form_.findChild<TuInfLable*>(); }

    fs::path folder_;
    TMainForm form_;
    TuCurProgressBar* cur_ = nullptr;
    TuAllProgressBar* all_ = nullptr;
    std::unique_ptr<testing::ServeProcess> serve_;
};

TEST_F(UpdateDisplay, DownloadAndUnpackingShowTheirTextsColoursAndBars) {
    // Besides a directory and two 60000-byte files, the archive holds an entry whose path climbs
    // above the target; it must be refused and never written.
    ASSERT_TRUE(testing::MakeArchive("zip", folder_ / "root/win/mod_tarn.zip",
                                     {"data/", "data/a.map=" + testing::Noise(60000),
                                      "../evil.txt=x", "b.txt=" + testing::Noise(60000)}));
    std::ofstream(folder_ / "root/win/mod_tarn_version.txt") << R"({"version":"1"})";
    std::ofstream(folder_ / "client/mod_tarn_version.txt") << R"({"version":"1"})";
    // The throttle slows the transfer so the 5 ms sampler sees the run while it is still in
    // progress.
    const std::string base = Serve({"--throttle", "150000"});

    update::PipelineSettings settings;
    settings.client_dir = folder_ / "client";
    settings.win_url = base + "/win/";
    // Names inside the archive are read with this code page.
    settings.naming.codepage = "CP936";
    TDownManager manager;
    QSignalSpy closed(&manager, &TDownManager::RunClosed);
    std::set<std::string> seen;
    QTimer sampler;
    // Each tick records what it sees as a string in a set; only whether a state ever appeared
    // matters, not how often.
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        const QString text = Label().text();
        const QColor colour = Label().palette().color(QPalette::WindowText);
        if (text.startsWith("正在下载 mod_tarn.zip ("))
            seen.insert("download " + colour.name().toStdString());
        if (text.startsWith("正在解压缩 mod_tarn.zip ("))
            seen.insert("unpack " + colour.name().toStdString());
        if (!form_.findChild<TuTreeView*>()->isEnabled())
            seen.insert("tree disabled");
        if (all_->value() > 0 && all_->value() < all_->maximum())
            seen.insert("overall moving");
    });
    sampler.start(5);
    manager.OpenDown(&form_, settings, false);
    ASSERT_TRUE(closed.wait(20000));

    // During download the label is yellow; the unpack samples are collected but not asserted.
    EXPECT_TRUE(seen.count("download #ffff00"));
    EXPECT_TRUE(seen.count("tree disabled"));
    EXPECT_TRUE(seen.count("overall moving"));  // within the one job, not only at its end
    EXPECT_TRUE(form_.findChild<TuTreeView*>()->isEnabled());
    EXPECT_EQ(Label().text(), "更新完成...");
    // The finished run shows pure green.
    EXPECT_EQ(Label().palette().color(QPalette::WindowText), QColor(0, 255, 0));
    EXPECT_EQ(cur_->value(), cur_->maximum());
    EXPECT_GT(all_->maximum(), 0);
    EXPECT_EQ(all_->value(), all_->maximum());
    EXPECT_EQ(manager.State(), update::PipelineState::kClosed);
    EXPECT_TRUE(manager.Failures().isEmpty());
    // The refused entry is reported by its name inside the archive.
    EXPECT_EQ(manager.Refused(), QStringList{"../evil.txt"});
    EXPECT_FALSE(fs::exists(folder_ / "evil.txt"));
    EXPECT_EQ(ReadAll(folder_ / "client/data/a.map"), testing::Noise(60000));

    // A second OpenDown after the run closed does nothing; a repair fetches the full package.
    fs::remove(folder_ / "client/b.txt");
    // Even with nothing done, RunClosed is still emitted; b.txt staying absent shows nothing was
    // fetched.
    manager.OpenDown(&form_, settings, false);
    ASSERT_TRUE(closed.wait(30000));
    EXPECT_FALSE(fs::exists(folder_ / "client/b.txt"));
    // The third argument asks for a repair, which restores b.txt from the full package.
    manager.OpenDown(&form_, settings, true);
    ASSERT_TRUE(closed.wait(20000));
    EXPECT_TRUE(fs::exists(folder_ / "client/b.txt"));
    EXPECT_TRUE(manager.VersionChecked());

    // A repair whose package is gone: the bars do not claim it done.
    fs::remove(folder_ / "root/win/mod_tarn.zip");
    fs::remove(folder_ / "root/win/mod_tarn_version.txt");
    manager.OpenDown(&form_, settings, true);
    ASSERT_TRUE(closed.wait(20000));
    EXPECT_EQ(manager.Failures(), QStringList{"mod_tarn.zip"});
    EXPECT_FALSE(manager.VersionChecked());
    EXPECT_LT(all_->value(), all_->maximum());
}

TEST_F(UpdateDisplay, ItemRunsPrintTheirLinesAndCompletion) {
    std::ofstream(folder_ / "root/a.pak") << "a";
    const std::string base = Serve({});
    catalogue::TServerInfo info;
    // Items accumulate in info across the three runs below, since the list is never cleared.
    const auto add = [&](const std::string& url, const std::string& name, bool enable) {
        auto& item = info.UpdateItems().Add();
        item.Url = base + url;
        item.FileName = name;
        item.Enable = enable;
    };
    std::vector<std::pair<TMessageType, std::string>> lines;
    // The callback collects every message line with its kind, in order, for the checks below.
    const UpdateRunContext context{info,
                                   &form_,
                                   (folder_ / "home").string(),
                                   "CP936",
                                   nullptr,
                                   [&](TMessageType kind, const QString& text) {
                                       lines.emplace_back(kind, text.toStdString());
                                   },
                                   {}};

    add("/a.pak", "off.pak", false);
    RunUpdateItems(context, catalogue::TutDownType::dtSystem);
    EXPECT_EQ(all_->maximum(), 1);  // disabled items still count
    EXPECT_EQ(lines, (std::vector<std::pair<TMessageType, std::string>>{
                         {TMessageType::mtNormal, "关键更新已完成,可以进入游戏了"}}));

    lines.clear();
    // The missing file gives a per-file failure line and a final line counting one failed key
    // file, while the good item still lands under home by its FileName.
    add("/missing.pak", "gone.pak", true);
    add("/a.pak", "a.pak", true);
    RunUpdateItems(context, catalogue::TutDownType::dtSystem);
    EXPECT_EQ(lines.back(), std::pair(TMessageType::mtError,
                                      std::string("1个关键文件更新失败，请重新启动登陆器再试")));
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        std::pair{TMessageType::mtError, std::string("更新失败：gone.pak")}),
              lines.end());
    EXPECT_EQ(ReadAll(folder_ / "home/a.pak"), "a");
    EXPECT_EQ(all_->value(), 2);
    EXPECT_EQ(cur_->value(), cur_->maximum());

    lines.clear();
    // The same items run in background mode yield only the background completion line.
    RunUpdateItems(context, catalogue::TutDownType::dtBackground);
    EXPECT_EQ(lines, (std::vector<std::pair<TMessageType, std::string>>{
                         {TMessageType::mtNormal, "所有后台文件更新完成..."}}));
}

// A manifest run whose file the server serves damaged: a red line, and bars that stay short.
TEST_F(UpdateDisplay, AFailedManifestRunLeavesTheBarsShort) {
    // A release folder with one 20000-byte file yields a manifest that lists it with the minimum
    // block size.
    const fs::path release = folder_ / "release";
    fs::create_directories(release);
    std::ofstream(release / "Game.exe") << testing::Noise(20000);
    update::Manifest manifest;
    manifest.version = "2";
    manifest.block_size = update::kMinBlockSize;
    for (const update::ClientFile& file : update::ListClientFiles(release))
        manifest.files.push_back(update::ManifestEntry(file, manifest.block_size));
    const fs::path files = folder_ / "root/win" / std::string(update::kManifestFilesFolder);
    fs::create_directories(files);
    // The served copy differs by one byte at offset 9000, so it no longer matches its manifest
    // entry.
    std::ofstream(files / "Game.exe") << testing::Noise(20000).replace(9000, 1, "!");
    std::ofstream(folder_ / "root/win" / std::string(update::kManifestDocument))
        << update::WriteManifest(manifest);

    update::PipelineSettings settings;
    settings.client_dir = folder_ / "client";
    settings.win_url = Serve({}) + "/win/";
    TDownManager manager;
    QSignalSpy closed(&manager, &TDownManager::RunClosed);
    manager.OpenDown(&form_, settings, false);
    ASSERT_TRUE(closed.wait(60000));

    // Confirms the run took the manifest path; a single refusal names Game.exe.
    EXPECT_TRUE(manager.UsedManifest());
    ASSERT_EQ(manager.Refusals().size(), 1);
    EXPECT_TRUE(manager.Refusals()[0].startsWith("更新失败：Game.exe"));
    // The overall bar must not be both non-empty and full.
    EXPECT_FALSE(all_->maximum() > 0 && all_->value() == all_->maximum());
    EXPECT_FALSE(fs::exists(folder_ / "client/Game.exe"));
}

}  // namespace
}  // namespace launcher::ui
