// TuClientApp: the update steps of the start-up task and the repair command. The work lives in
// core/update; ui/update shows it.
#include "ui/app/client_app.hpp"
#include "core/settings/launcher_settings.hpp"
#include "ui/app/message_box.hpp"
#include "ui/app/qt_text.hpp"
#include "ui/skin/controls.hpp"
#include "ui/skin/main_form.hpp"
#include "ui/update/down_manager.hpp"
#include "ui/update/self_update_run.hpp"
#include "ui/update/update_runs.hpp"

namespace launcher::ui {

update::PipelineSettings TuClientApp::PackageSettings() const {
    const profile::Profile& profile = *environment_.profile;
    update::PipelineSettings settings;
    settings.client_dir = location_.MirPath;
    settings.win_url = server_info_->Modinfo().WinUrl();
    settings.mirrors = server_info_->Modinfo().WinMirrors();
    settings.res_ver = server_info_->Modinfo().Ver();
    settings.channel = exe_info_.nGMChannel;
    settings.gm = exe_info_.nGMNum;
    settings.env_key = profile.Require("envjson", "key");
    settings.naming.app_name = exe_info_.sAppName;
    settings.naming.codepage = profile.AnsiCodepage();
    // Beside the settings file: digests of the client's files, private to the player.
    std::string cache = settings::GetSettingsFileName(environment_.temp_folder.string(),
                                                      exe_info_.Title);
    settings.digest_cache = cache.substr(0, cache.size() - 4) + ".digests";
    return settings;
}

void TuClientApp::DoHttp() {
    OpenPackageRun(false);
}

void TuClientApp::OpenPackageRun(bool repair) {
    down_manager_->OpenDown(main_form_, PackageSettings(), repair);
    ApplyStartEnabled();
}

// A repair from packages deletes the full package and fetches it whole; one from a release
// manifest reads every file and fetches only what differs. The player confirms either first.
// Pressed while the start-up task or a package run is under way, it runs once they have ended.
void TuClientApp::Repair() {
    const char* question = down_manager_->UsedManifest()
                               ? "确定要修复客户端吗？将校验全部文件，只下载损坏或缺少的部分。"
                               : "确定要重新下载完整客户端吗？";
    if (!ShowMessageBox({main_form_, BoxIcon::kQuestion, Q(exe_info_.Title), question, true}))
        return;
    repair_queued_ = true;
    ApplyStartEnabled();
    if (StartQueuedRepair())
        return;
    const QString notice =
        catalogue_loaded_ ? "当前更新结束后将开始修复客户端" : "获取服务器列表后将开始修复客户端";
    Print(TMessageType::mtWaringin, notice);
    down_manager_->SetNotice(notice);
}

// Before the catalogue is read there is no package address to repair from: the repair waits
// for it, as it waits for the run under way.
bool TuClientApp::StartQueuedRepair() {
    if (!repair_queued_ || !catalogue_loaded_ || at_check_ver_ || down_manager_->Running())
        return false;
    repair_queued_ = false;
    down_manager_->SetNotice({});
    OpenPackageRun(true);
    return true;
}

void TuClientApp::CancelTransfers() {
    cancel_transfers_ = true;
    catalogue_retry_timer_.stop();
    down_manager_->Stop();
}

// A package that stayed unfinished would otherwise leave only "更新完成..." on the label. The
// tree filled while packages were updated held its connection back; it is made now.
void TuClientApp::PackageRunClosed() {
    for (const QString& entry : down_manager_->Refused())
        Print(TMessageType::mtWaringin, "已跳过不安全的文件：" + entry);
    for (const QString& line : down_manager_->Refusals())
        Print(TMessageType::mtError, line);
    for (const QString& line : down_manager_->Notes())
        Print(TMessageType::mtNormal, line);
    for (const QString& package : down_manager_->Failures())
        Print(TMessageType::mtError, "更新失败：" + package);
    if (!down_manager_->VersionChecked() && down_manager_->Refusals().isEmpty())
        Print(TMessageType::mtWaringin, "无法检查客户端版本，下次启动时将再次检查");
    if (tree_view_ && tree_view_->currentItem())
        connect_pending_ = true;
    ApplyStartEnabled();
    StartQueuedRepair();
}

void TuClientApp::RegisterDownIfNeedFiles() {
    update::RegisterDownIfNeedFiles(*server_info_, file_down_manager_);
}

UpdateRunContext TuClientApp::ItemRunContext() {
    return {*server_info_,
            main_form_,
            environment_.executable.parent_path().string() + "/",
            environment_.profile->AnsiCodepage(),
            &cancel_transfers_,
            [this](TMessageType kind, const QString& text) { Print(kind, text); },
            proxy_};
}

// The game cannot start while the launcher replaces itself: start stays off until the swap, or
// until the update has failed.
bool TuClientApp::UpdateMySelf() {
    self_updating_ = true;
    ApplyStartEnabled();
    const bool swapping = RunSelfUpdate(ItemRunContext(), environment_.executable);
    self_updating_ = swapping;
    ApplyStartEnabled();
    return swapping;
}

void TuClientApp::UpdateSysFiles() {
    RunUpdateItems(ItemRunContext(), catalogue::TutDownType::dtSystem);
}

void TuClientApp::UpdateBgFiles() {
    RunUpdateItems(ItemRunContext(), catalogue::TutDownType::dtBackground);
}

}  // namespace launcher::ui
