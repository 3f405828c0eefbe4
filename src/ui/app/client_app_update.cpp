// TuClientApp: the update steps of the start-up task and the repair command. The work lives in
// core/update; ui/update shows it.
#include "ui/app/client_app.hpp"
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
    settings.res_ver = server_info_->Modinfo().Ver();
    settings.channel = exe_info_.nGMChannel;
    settings.gm = exe_info_.nGMNum;
    settings.env_key = profile.Require("envjson", "key");
    settings.naming.app_name = exe_info_.sAppName;
    settings.naming.codepage = profile.AnsiCodepage();
    return settings;
}

void TuClientApp::DoHttp() {
    down_manager_->OpenDown(main_form_, PackageSettings(), false);
}

// Before the catalogue is read there is no package address to repair from, and the start-up
// task starts the package run itself once it has one.
void TuClientApp::Repair() {
    if (at_check_ver_)
        return;
    down_manager_->OpenDown(main_form_, PackageSettings(), true);
}

void TuClientApp::CancelTransfers() {
    cancel_transfers_ = true;
    down_manager_->Stop();
}

// A package that stayed unfinished would otherwise leave only "更新完成..." on the label. The
// tree filled while packages were updated held its connection back; it is made now.
void TuClientApp::PackageRunClosed() {
    for (const QString& entry : down_manager_->Refused())
        Print(TMessageType::mtWaringin, "已跳过不安全的文件：" + entry);
    for (const QString& package : down_manager_->Failures())
        Print(TMessageType::mtError, "更新失败：" + package);
    if (tree_view_ && tree_view_->currentItem())
        connect_pending_ = true;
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
            [this](TMessageType kind, const QString& text) { Print(kind, text); }};
}

bool TuClientApp::UpdateMySelf() {
    return RunSelfUpdate(ItemRunContext(), environment_.executable);
}

void TuClientApp::UpdateSysFiles() {
    RunUpdateItems(ItemRunContext(), catalogue::TutDownType::dtSystem);
}

void TuClientApp::UpdateBgFiles() {
    RunUpdateItems(ItemRunContext(), catalogue::TutDownType::dtBackground);
}

}  // namespace launcher::ui
