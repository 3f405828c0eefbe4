#include "ui/app/client_app.hpp"

#include <QAbstractButton>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>
#include <exception>

#include "core/app/catalogue_retrieval.hpp"
#include "core/app/controller_rules.hpp"
#include "core/app/server_grouping.hpp"
#include "core/config/appended_config.hpp"
#include "core/gate/coder_key.hpp"
#include "core/launch/client_location.hpp"
#include "core/launch/desktop_shortcut.hpp"
#include "core/launch/game_command.hpp"
#include "core/launch/game_env.hpp"
#include "core/launch/params_cipher.hpp"
#include "core/launch/start_check.hpp"
#include "core/settings/resolution_list.hpp"
#include "core/text/encoding.hpp"
#include "platform/http/http.hpp"
#include "platform/pe/file_version.hpp"
#include "platform/process/spawn.hpp"
#include "platform/store/registry_store.hpp"
#include "platform/store/user_dirs.hpp"
#include "ui/app/blocking_call.hpp"
#include "ui/app/diagnostics.hpp"
#include "ui/app/setting_dialog.hpp"
#include "ui/gate/gate_link.hpp"
#include "ui/skin/controls.hpp"
#include "ui/skin/main_form.hpp"

namespace launcher::ui {

namespace {

QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

// Milliseconds of a monotonic clock, wrapping like the system tick count.
std::uint32_t TickCount() {
    return static_cast<std::uint32_t>(QDeadlineTimer::current().deadline());
}

QColor StatusColour(TMessageType kind) {
    switch (kind) {
        case TMessageType::mtError: return QColor(255, 0, 0);
        case TMessageType::mtWaringin: return QColor(255, 255, 0);
        default: return QColor(0, 255, 0);
    }
}

// The document request fails on no answer or an error status other than 401 and 407.
bool DocumentFetched(const platform::HttpResult& result) {
    if (!result.error.empty() || result.status == 0) return false;
    return result.status < 400 || result.status == 401 || result.status == 407;
}

// The body in the character set its response declares, as UTF-8.
std::string BodyAsUtf8(const platform::HttpResult& result) {
    const std::string type = result.Header("Content-Type").value_or("");
    const auto at = QString::fromStdString(type).indexOf("charset=", 0, Qt::CaseInsensitive);
    if (at < 0) return result.body;
    QString charset = QString::fromStdString(type).mid(at + 8).section(';', 0, 0).trimmed();
    charset.remove('"');
    if (charset.compare("utf-8", Qt::CaseInsensitive) == 0 || charset.isEmpty()) return result.body;
    try {
        return text::AnsiToUtf8(result.body, charset.toStdString());
    } catch (const std::exception&) {
        return result.body;  // an unknown character set: take the bytes as they are
    }
}

}  // namespace

TuClientApp::TuClientApp(Environment environment, QObject* parent)
    : QObject(parent), environment_(std::move(environment)) {
    const std::string codepage = environment_.profile->AnsiCodepage();
    exe_info_ = config::LoadExeInfo(environment_.executable.string(),
                                    config::ConfigKeys::FromProfile(*environment_.profile));
    LoadSettings();
    settings_.CurServerID = 0;  // the start-up task reads the file again before the tree fills
    at_check_ver_ = true;
    coder_ = std::make_unique<gate::TMessageCoder>(gate::CreateDefaultCoder(*environment_.profile));
    timer_.setInterval(10);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &TuClientApp::StartupTick);
    mini_timer_.setInterval(1000);
    connect(&mini_timer_, &QTimer::timeout, this, &TuClientApp::PhoneCountdownTick);
    server_info_ = std::make_unique<catalogue::TServerInfo>();
    gate_ = std::make_unique<TGateLink>(*this, *environment_.profile);
    connect(this, &TuClientApp::ServerListReceived, this, &TuClientApp::ApplyServerList,
            Qt::QueuedConnection);
    connect(this, &TuClientApp::StatusPrinted, this, [](TMessageType kind, const QString& text) {
        Diagnostics::Instance().Status(static_cast<int>(kind), text);
    });
}

TuClientApp::~TuClientApp() {
    cancel_transfers_ = true;
    if (server_list_worker_.joinable()) server_list_worker_.join();
    SaveSettings();
}

void TuClientApp::SetMainForm(TMainForm* form) {
    main_form_ = form;
    tree_view_ = form->findChild<TuTreeView*>();
    resolution_combobox_ = form->findChild<TuResolutionCombobox*>();
    edit_id_ = form->findChild<TuIDEdit*>();
    edit_pw_ = form->findChild<TuPWEdit*>();
    if (tree_view_) {
        connect(tree_view_, &TuTreeView::Pressed, this, &TuClientApp::TreeMouseDown);
        tree_view_->SetSelectionGuard([this] { return !at_check_ver_; });
    }
    for (auto* combo : form->findChildren<TuResolutionCombobox*>()) {
        connect(combo, &QComboBox::currentIndexChanged, this, [this, combo](int index) {
            settings::ResolutionComboboxChange(settings_, index, combo->currentText().toStdString());
        });
    }
}

void TuClientApp::Open() {
    timer_.start();
    if (edit_id_ && !settings_.account.empty()) {
        edit_id_->setText(Q(settings_.account));
        if (edit_pw_) edit_pw_->clear();
    }
}

void TuClientApp::StartupTick() {
    timer_.stop();
    try {
        LocateGameClient();
        LoadSettings();
        LoadResolutionList();
        if (!CheckServerInfo()) {
            at_check_ver_ = false;
            return;
        }
        DoHttp();
        if (UpdateMySelf()) {
            emit EndRequested();
            return;
        }
        CreateDesktopShortcut();
        RegisterDownIfNeedFiles();
        if (server_info_->SysFileCount() > 0) UpdateSysFiles();
        if (server_info_->BgFileCount() > 0) UpdateBgFiles();
        if (server_info_->EnabledMini) mini_timer_.start();
    } catch (const std::exception& error) {
        Print(TMessageType::mtError, Q(error.what()));
    }
    at_check_ver_ = false;
}

void TuClientApp::Print(TMessageType kind, const QString& text) {
    emit StatusPrinted(kind, text);
    if (!main_form_) return;
    for (TuInfLable* label : main_form_->findChildren<TuInfLable*>()) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, StatusColour(kind));
        label->setPalette(palette);
        label->setText(text);
    }
}

bool TuClientApp::CheckServerInfo() {
    if (app::IsLocalMode(exe_info_.ServerListURL)) {
        server_info_->SetResFolder("VeskResource\\");
        app::AddLocalTestServers(server_info_->ServerList());
        LoadSettings();
        FillServerTree();
        return true;
    }
    const app::CatalogueFetch fetch{
        [this](const std::string& address) { return FetchModInfo(address); },
        [this](const std::string& body) { return ApplyModInfo(body); },
        [this](const std::string& text) { Print(TMessageType::mtNormal, Q(text)); },
    };
    app::FetchModInfoWithFallbacks(
        {exe_info_.ServerListURL, exe_info_.ServerListURL2, exe_info_.ServerListURL3}, fetch);
    if (server_info_->Modinfo().ServerLstUrl().empty()) {
        Print(TMessageType::mtError, "获取登陆器列表失败...");
        return false;
    }
    Print(TMessageType::mtNormal, "更新登陆器列表完成...");
    return true;
}

std::optional<std::string> TuClientApp::FetchModInfo(const std::string& address) {
    platform::HttpOptions options;
    options.cancel = &cancel_transfers_;
    const platform::HttpResult result = RunWhileProcessingEvents(
        [&] { return platform::Http(options).Get(address); });
    if (!DocumentFetched(result)) return std::nullopt;
    return result.body;
}

bool TuClientApp::ApplyModInfo(const std::string& body) {
    // The tree's nodes point at the servers that Clear destroys.
    if (tree_view_) tree_view_->clear();
    server_info_->Clear();
    try {
        server_info_->LoadModInfoFromJSONString(body);
    } catch (const std::exception&) {
        return false;  // no usable "modData": this address failed
    }
    const std::string& address = server_info_->Modinfo().ServerLstUrl();
    if (!address.empty()) DownLoadSrvList(address);
    return true;
}

void TuClientApp::DownLoadSrvList(const std::string& address) {
    if (address.empty()) return;
    Print(TMessageType::mtNormal, "开始请求服务器列表信息");
    if (server_list_worker_.joinable()) server_list_worker_.join();
    server_list_worker_ = std::thread([this, address] {
        platform::HttpOptions options;
        options.user_agent.clear();  // the client's default headers
        options.no_cache = false;
        options.cancel = &cancel_transfers_;
        const platform::HttpResult result = platform::Http(options).Get(address);
        if (result.Ok()) emit ServerListReceived(Q(BodyAsUtf8(result)));
    });
}

void TuClientApp::ApplyServerList(const QString& text) {
    try {
        // Text that is not JSON adds no servers but is no failure.
        server_info_->LoadServerListFromJSONString(text.toStdString());
    } catch (const std::exception&) {
        return;  // a rejected document: the servers stay as they were
    }
    ApplyDisplayDefaults();
    LoadSettings();
    FillServerTree();
    Print(TMessageType::mtNormal, "服务器列表信息获取完毕");
}

void TuClientApp::ApplyDisplayDefaults() {
    const catalogue::TServerInfo& info = *server_info_;
    settings_.full_screen = info.FullScreen;
    settings_.wait_vblank = info.VBlank;
    settings_.do_3d = info.Do3D;
    if (info.ClassicsUI) settings_.new_interface = 0;
    if (info.DisplaySize == catalogue::TDisplaySize::ds1024) {
        settings_.screen_width = 1024, settings_.screen_height = 768;
    } else if (info.DisplaySize == catalogue::TDisplaySize::ds800) {
        settings_.screen_width = 800, settings_.screen_height = 600;
    }
}

void TuClientApp::FillServerTree() {
    if (!tree_view_) return;
    TuTreeView& tree = *tree_view_;
    tree.setUpdatesEnabled(false);
    tree.clear();
    QTreeWidgetItem* group = nullptr;
    QTreeWidgetItem* default_node = nullptr;
    for (const app::ServerTreeEntry& entry : app::GroupServersByName(server_info_->ServerList())) {
        if (!entry.server) {
            group = new QTreeWidgetItem(&tree, QStringList{Q(entry.group)});
            continue;
        }
        auto* node = new QTreeWidgetItem(
            group, QStringList{Q(entry.server->DisplayName + entry.server->StateText())});
        tree.SetServer(node, entry.server);
        const bool remembered = settings_.CurServerID != 0
                                    ? app::MatchesRememberedServer(*entry.server, settings_.CurServerID)
                                    : default_node == nullptr;
        if (remembered) default_node = node;
    }
    tree.expandAll();
    tree.setUpdatesEnabled(true);
    if (tree.topLevelItemCount() == 0) return;
    SetLoginButtonsEnabled(false);
    if (default_node) {
        tree.scrollToItem(default_node->parent(), QAbstractItemView::PositionAtTop);
        tree.setCurrentItem(default_node);
    }
    if (tree.isEnabled()) connect_pending_ = true;
    Diagnostics::Instance().TreeFilled(main_form_, tree);
}

void TuClientApp::SetLoginButtonsEnabled(bool enabled) {
    if (!main_form_) return;
    for (auto* button : main_form_->findChildren<TuStartBtton*>()) button->setEnabled(enabled);
    for (auto* button : main_form_->findChildren<TuRegisterButton*>()) button->setEnabled(enabled);
}

bool TuClientApp::TakeConnectPending() {
    const bool pending = connect_pending_;
    connect_pending_ = false;
    return pending;
}

void TuClientApp::ConnectSelectedServer() {
    if (tree_view_) gate_->ConnectServer(tree_view_->SelectedServer());
}

void TuClientApp::TreeMouseDown(const QPoint& position) {
    if (QTreeWidgetItem* node = tree_view_->itemAt(position)) {
        gate_->ConnectServer(TuTreeView::ServerOf(node));
    }
}

void TuClientApp::HandleGateMessage(const gate::GateMessageText&) {
    // The gate's account answers are not handled by this launcher yet.
}

void TuClientApp::TokenAnswered() {
    Diagnostics::Instance().Event("token answered");
    Diagnostics::Instance().Snapshot(main_form_, "launcher-connected");
    if (Diagnostics::Instance().AutoStart() && main_form_) {
        if (auto* start = main_form_->findChild<TuStartBtton*>()) start->click();
    }
}

void TuClientApp::LoadSettings() {
    settings::LoadSettings(settings_, environment_.temp_folder.string(), exe_info_.Title,
                           environment_.profile->AnsiCodepage());
}

void TuClientApp::SaveSettings() {
    settings::SaveSettings(settings_, environment_.profile->AnsiCodepage());
}

void TuClientApp::LoadResolutionList() {
    QList<TuResolutionCombobox*> boxes;
    if (main_form_) {
        for (auto* box : main_form_->findChildren<TuResolutionCombobox*>()) {
            // Exactly the resolution box class: a derived class keeps its own list.
            if (box->metaObject() == &TuResolutionCombobox::staticMetaObject) boxes.append(box);
        }
    }
    const int index = settings::LoadResolutionList(settings_, !boxes.isEmpty());
    for (auto* box : boxes) {
        const QSignalBlocker block(box);
        box->clear();
        for (std::string_view entry : settings::kResolutionList) {
            box->addItem(QString::fromUtf8(entry.data(), static_cast<int>(entry.size())));
        }
        box->setCurrentIndex(index);
    }
}

void TuClientApp::CloseLauncher() {
    const QString title = Q(exe_info_.Title);
    const auto answer = QMessageBox::question(
        main_form_, title, "关闭登陆器的同时客户端也将会被关闭，确定执行吗吗？",
        QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes) return;
    gate_->CloseIfConnected();
    emit EndRequested();
}

void TuClientApp::CentreDialog(QWidget* dialog) const {
    if (!main_form_) return;
    const QRect owner = main_form_->geometry();
    const app::Point at = app::CentredOver(owner.left(), owner.top(), owner.width(),
                                           owner.height(), dialog->width(), dialog->height());
    dialog->move(at.left, at.top);
}

void TuClientApp::ShowGameSetting() {
    if (!setting_dialog_) return;
    CentreDialog(setting_dialog_);
    setting_dialog_->LoadConfig(settings_);
    if (setting_dialog_->exec() == QDialog::Accepted) {
        setting_dialog_->TakeChoices(settings_);
        SaveSettings();
    }
}

void TuClientApp::OpenURL(const QString& address) {
    // The desktop's default handler takes the place of the browser named in the registry.
    QDesktopServices::openUrl(QUrl::fromUserInput(address));
}

void TuClientApp::Repair() { DoHttp(); }

void TuClientApp::DropDownResolution() {
    if (!resolution_combobox_) return;
    if (resolution_combobox_->view()->isVisible()) {
        resolution_combobox_->hidePopup();
    } else {
        resolution_combobox_->showPopup();
    }
}

void TuClientApp::SetLoginPasswd() {
    if (!login_exchange_) return;
    login_mode_ = login_exchange_->isChecked();
    if (phone_btn_) phone_btn_->setVisible(!login_mode_);
}

void TuClientApp::PhoneCountdownTick() {
    const std::uint32_t now = TickCount();
    if (phone_btn_) phone_btn_->setText(Q(app::PhoneCountdownCaption(phone_tick_count_, now)));
    if (now > phone_tick_count_) {
        mini_timer_.stop();
        if (phone_btn_) {
            phone_btn_->setEnabled(true);
            phone_btn_->setText(phone_btn_->toolTip());
        }
    }
}

void TuClientApp::LocateGameClient() {
    store::IniRegistryStore registry;
    const pe::FileVersions versions;
    location_ = launch::LocateGameClient(
        {environment_.executable, exe_info_.sAppName, exe_info_.nGMChannel}, registry, versions);
}

void TuClientApp::CreateDesktopShortcut() {
    const std::filesystem::path target =
        location_.Launcher.FilePath / launch::LauncherFileName(exe_info_.sAppName);
    launch::CreateDesktopShortcut(store::DesktopFolder(), target, exe_info_.sAppName);
}

void TuClientApp::StartGame() {
    try {
        if (!RefuseStart()) LaunchGame();
    } catch (const std::exception& error) {
        Print(TMessageType::mtError, Q(error.what()));
    }
}

bool TuClientApp::RefuseStart() {
    const std::optional<launch::StartRefusal> refusal = launch::CheckStartGame(
        {settings_.CurServerID, std::filesystem::exists(GameExe()), running_clients_.size(),
         server_info_->MaxClient});
    if (!refusal) return false;
    if (refusal->report == launch::RefusalReport::kErrorLine) {
        Print(TMessageType::mtError, Q(refusal->text));
    } else {
        QMessageBox::critical(main_form_, "提示", Q(refusal->text));
    }
    return true;
}

void TuClientApp::LaunchGame() {
    const profile::Profile& profile = *environment_.profile;
    const catalogue::TServerInfo& info = *server_info_;
    const bool windows_game = pe::IsPeFile(GameExe());
    const gate::TCurrentServer& server = gate_->CurrentServer();
    const launch::TStartGameParams params = launch::MakeStartGameParams(
        {server.CurServerName, server.CurServerIP, server.CurServerKey, server.CurServerPort},
        {info.ResFolder(), info.EnabledMini, info.ClientType, info.AutoClientType,
         info.AssistantKind},
        {settings_.full_screen, settings_.wait_vblank, settings_.do_3d, settings_.screen_width,
         settings_.screen_height, settings_.new_interface != 0});
    // The game under the Windows runner opens the settings file through the runner's paths.
    const std::string settings_path =
        windows_game ? launch::ToRunnerPath(settings_.settings_file_path)
                     : settings_.settings_file_path;
    launch::WriteGameEnv(location_.MirPath,
                         {exe_info_.nGMChannel, exe_info_.nGMNum, settings_.g_sResolution,
                          settings_.CurServerID, exe_info_.sGameAddress, exe_info_.SignKey,
                          settings_path},
                         profile.Require("envjson", "key"));
    const std::string argument = launch::EncipherStartGameParams(
        launch::EncodeStartGameParams(params, profile.AnsiCodepage()),
        profile.Require("blowfish", "game_param_password"));
    const launch::GameCommand command = launch::PlanGameCommand(
        location_.MirPath, argument, windows_game, launch::WindowsRunner(profile));
    const process::SpawnResult started = process::Spawn(command.program, command.argv, command.cwd);
    if (started.error != 0) {
        Print(TMessageType::mtError, Q(launch::StartFailureText(started.error)));
        return;
    }
    running_clients_.push_back(started.pid);
    Diagnostics::Instance().Event(QString("game started, process %1").arg(started.pid));
    emit EndRequested();
}

std::filesystem::path TuClientApp::GameExe() const {
    return location_.MirPath / launch::kGameExeName;
}

// Operations of subsystems that are not built into this launcher yet. Each is called in its
// place so the start-up order stays whole; none reports success.
void TuClientApp::DoHttp() {}
bool TuClientApp::UpdateMySelf() { return false; }
void TuClientApp::RegisterDownIfNeedFiles() {}
void TuClientApp::UpdateSysFiles() {}
void TuClientApp::UpdateBgFiles() {}
void TuClientApp::ShowNewAccount() {}
void TuClientApp::ShowChangePassword() {}
void TuClientApp::ShowGetBackPassword() {}
void TuClientApp::ShowPhoneRegAccount() {}

}  // namespace launcher::ui
