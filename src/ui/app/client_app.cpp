#include "ui/app/client_app.hpp"

#include <QAbstractButton>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QUrl>
#include <cstdio>
#include <exception>

#include "core/app/controller_rules.hpp"
#include "core/config/appended_config.hpp"
#include "core/gate/coder_key.hpp"
#include "core/settings/resolution_list.hpp"
#include "ui/account/account_dialogs.hpp"
#include "ui/app/diagnostics.hpp"
#include "ui/app/release_trust.hpp"
#include "ui/app/message_box.hpp"
#include "ui/app/qt_text.hpp"
#include "ui/app/screen_area.hpp"
#include "ui/app/setting_dialog.hpp"
#include "ui/app/window_focus.hpp"
#include "ui/gate/gate_link.hpp"
#include "ui/skin/controls.hpp"
#include "ui/skin/main_form.hpp"
#include "ui/skin/web_browser.hpp"
#include "ui/update/down_manager.hpp"

namespace launcher::ui {

namespace {

// Milliseconds of a monotonic clock, wrapping like the system tick count.
std::uint32_t TickCount() {
    return static_cast<std::uint32_t>(QDeadlineTimer::current().deadline());
}

// A value that cannot be used is told on the error stream even without the trace: the player
// who wrote it is left wondering otherwise.
net::ProxyRoute ProxyFromSettings(const std::string& setting) {
    const net::ProxySetting read = net::ReadProxySetting(setting);
    if (!read.problem.empty()) {
        std::fprintf(stderr, "launcher: %s\n", read.problem.c_str());
        Diagnostics::Instance().Line(Q(read.problem));
    }
    if (!setting.empty())
        Diagnostics::Instance().Line(Q(net::DescribeRoute(read.route)));
    return read.route;
}

QColor StatusColour(TMessageType kind) {
    switch (kind) {
        case TMessageType::mtError:
            return QColor(255, 0, 0);
        case TMessageType::mtWaringin:
            return QColor(255, 255, 0);
        default:
            return QColor(0, 255, 0);
    }
}

}  // namespace

TuClientApp::TuClientApp(Environment environment, QObject* parent)
    : QObject(parent), environment_(std::move(environment)) {
    const std::string codepage = environment_.profile->AnsiCodepage();
    exe_info_ = config::LoadExeInfo(environment_.executable.string(),
                                    config::ConfigKeys::FromProfile(*environment_.profile));
    LoadReleaseTrust(environment_.executable.string(),
                     config::ConfigKeys::FromProfile(*environment_.profile));
    down_manager_ = std::make_unique<TDownManager>();  // before the settings: it takes the limit
    connect(down_manager_.get(), &TDownManager::RunClosed, this, &TuClientApp::PackageRunClosed);
    LoadSettings();
    proxy_ = ProxyFromSettings(settings_.proxy);
    down_manager_->SetProxy(proxy_);
    settings_.CurServerID = 0;  // the start-up task reads the file again before the tree fills
    at_check_ver_ = true;
    coder_ = std::make_unique<gate::TMessageCoder>(gate::CreateDefaultCoder(*environment_.profile));
    timer_.setInterval(10);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &TuClientApp::StartupTick);
    mini_timer_.setInterval(1000);
    connect(&mini_timer_, &QTimer::timeout, this, &TuClientApp::PhoneCountdownTick);
    catalogue_retry_timer_.setSingleShot(true);
    catalogue_retry_timer_.setTimerType(Qt::PreciseTimer);
    connect(&catalogue_retry_timer_, &QTimer::timeout, this, &TuClientApp::CatalogueRetryTick);
    server_info_ = std::make_unique<catalogue::TServerInfo>();
    gate_ = std::make_unique<TGateLink>(*this, *environment_.profile);
    connect(this, &TuClientApp::ServerListReceived, this, &TuClientApp::ApplyServerList,
            Qt::QueuedConnection);
    connect(this, &TuClientApp::ServerListFailed, this, &TuClientApp::ServerListFailure,
            Qt::QueuedConnection);
    connect(this, &TuClientApp::ServerListRefused, this,
            [this](const QString& line) { Print(TMessageType::mtError, line); }, Qt::QueuedConnection);
    connect(this, &TuClientApp::StatusPrinted, this, [](TMessageType kind, const QString& text) {
        Diagnostics::Instance().Status(static_cast<int>(kind), text);
    });
}

TuClientApp::~TuClientApp() {
    cancel_transfers_ = true;
    if (server_list_worker_.joinable())
        server_list_worker_.join();
    SaveSettings();
}

void TuClientApp::SetMainForm(TMainForm* form, RestOfWindow rest) {
    main_form_ = form;
    tree_view_ = LastCreated<TuTreeView>(*form);
    resolution_combobox_ = LastCreated<TuResolutionCombobox>(*form);
    edit_id_ = LastCreated<TuIDEdit>(*form);
    edit_pw_ = LastCreated<TuPWEdit>(*form);
    phone_btn_ = LastCreated<TuPhoneBtn>(*form);
    login_exchange_ = LastCreated<TLoginExchange>(*form);
    web_browser_ = LastCreated<TuWebBrowser>(*form);
    if (web_browser_)
        web_browser_->SetProxy(proxy_);
    if (tree_view_) {
        connect(tree_view_, &TuTreeView::Pressed, this, &TuClientApp::TreeMouseDown);
        // Choosing a server with the arrow keys connects as a click on it does.
        connect(tree_view_, &TuTreeView::KeySelected, this, &TuClientApp::ConnectNode);
        tree_view_->SetSelectionGuard([this] { return !at_check_ver_; });
        connect(tree_view_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* node) {
            if (TuTreeView::ServerOf(node))
                PressStartButton();
        });
    }
    if (edit_pw_)
        connect(edit_pw_, &QLineEdit::returnPressed, this, &TuClientApp::PressStartButton);
    for (auto* combo : form->findChildren<TuResolutionCombobox*>()) {
        connect(combo, &QComboBox::currentIndexChanged, this,
                [this, combo](int) { ResolutionChosen(combo->currentText()); });
    }
    for (auto* combo : form->findChildren<TuServerCombobox*>()) {
        connect(combo, &QComboBox::currentIndexChanged, this, [this, combo](int index) {
            gate_->ServerComboboxChange(combo->ServerAt(index), at_check_ver_);
        });
    }
    BindPageButtons(*form);
    account_dialogs_.reset();  // made again over this window when first needed
    rest_pending_ = true;
    if (login_exchange_) SetLoginPasswd();
    if (rest == RestOfWindow::kNow)
        BuildRestOfWindow();
}

void TuClientApp::BuildRestOfWindow() {
    if (!rest_pending_)
        return;
    rest_pending_ = false;
    Dialogs();
    SettingDialog();
    if (web_browser_)
        web_browser_->Navigate(QUrl(web_browser_->OpenUrl()));
    emit RestOfWindowBuilt();
}

void TuClientApp::BindPageButtons(TMainForm& form) {
    for (auto* button : form.findChildren<TuURLButton*>()) {
        if (button->metaObject() != &TuURLButton::staticMetaObject) continue;
        switch (button->URLKind()) {
            case TuURLKind::ukHomePage:
                home_page_ = button->URL();
                break;
            case TuURLKind::ukPayPage:
                pay_page_ = button->URL();
                break;
            case TuURLKind::ukContactPage:
                contact_page_ = button->URL();
                break;
            case TuURLKind::ukCustom:
                break;
        }
    }
}

void TuClientApp::Open() {
    timer_.start();
    if (edit_id_ && !settings_.account.empty()) {
        edit_id_->setText(Q(settings_.account));
        if (edit_pw_)
            edit_pw_->clear();
    }
}

void TuClientApp::StartupTick() {
    timer_.stop();
    // Input flows while the task waits for transfers: it must not start a second time.
    if (startup_started_)
        return;
    // The task holds the event loop for a while: the player sees the shown window painted
    // first, unless that takes over a second (a window system that does not map it).
    const bool paint_pending = main_form_ && main_form_->isVisible() && !main_form_->Painted();
    if (paint_pending && startup_waits_++ < 100)
        return timer_.start();
    startup_started_ = true;
    BuildRestOfWindow();
    RunStartupStage([this] {
        LocateGameClient();
        LoadSettings();
        LoadResolutionList();
        LoadCatalogueAndUpdate();
    });
}

// The start-up task, or its later part once a catalogue that failed is tried again: CheckVer
// holds while it runs, and a repair asked for meanwhile starts when it ends.
void TuClientApp::RunStartupStage(const std::function<void()>& steps) {
    at_check_ver_ = true;
    try {
        steps();
    } catch (const std::exception& error) {
        Print(TMessageType::mtError, Q(error.what()));
    }
    at_check_ver_ = false;
    StartQueuedRepair();
}

// Stops early when the catalogue cannot be read (it is tried again later), when a newer
// launcher is being installed and when the player has closed the launcher meanwhile (its
// transfers are cancelled then).
void TuClientApp::LoadCatalogueAndUpdate() {
    if (!CheckServerInfo()) {
        ScheduleCatalogueRetry();
        return;
    }
    catalogue_loaded_ = true;
    if (cancel_transfers_)
        return;
    DoHttp();
    if (UpdateMySelf()) {
        emit EndRequested();
        return;
    }
    if (cancel_transfers_)
        return;
    CreateDesktopShortcut();
    RegisterDownIfNeedFiles();
    if (server_info_->SysFileCount() > 0)
        UpdateSysFiles();
    if (server_info_->BgFileCount() > 0)
        UpdateBgFiles();
    if (server_info_->EnabledMini)
        mini_timer_.start();
}

void TuClientApp::Print(TMessageType kind, const QString& text) {
    emit StatusPrinted(kind, text);
    if (!main_form_)
        return;
    for (TuInfLable* label : main_form_->findChildren<TuInfLable*>()) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, StatusColour(kind));
        label->setPalette(palette);
        label->setText(down_manager_->WithNotice(text));
    }
}

void TuClientApp::SetLoginButtonsEnabled(bool enabled) {
    login_buttons_enabled_ = enabled;
    if (!main_form_)
        return;
    ApplyStartEnabled();
    for (auto* button : main_form_->findChildren<TuRegisterButton*>())
        button->setEnabled(enabled);
}

// Enter in the password field and a double-click on a server do what the start button does,
// and only when it may be pressed.
void TuClientApp::PressStartButton() {
    if (!main_form_)
        return;
    if (auto* start = main_form_->findChild<TuStartBtton*>(); start && start->isEnabled())
        start->click();
}

void TuClientApp::ApplyStartEnabled() {
    if (!main_form_)
        return;
    const bool enabled = login_buttons_enabled_ && !down_manager_->Running() &&
                         !repair_queued_ && !self_updating_;
    for (auto* button : main_form_->findChildren<TuStartBtton*>())
        button->setEnabled(enabled);
}

bool TuClientApp::TakeConnectPending() {
    const bool pending = connect_pending_;
    connect_pending_ = false;
    return pending;
}

void TuClientApp::ConnectSelectedServer() {
    if (tree_view_)
        ConnectNode(tree_view_->currentItem());
}

void TuClientApp::TreeMouseDown(const QPoint& position) {
    ConnectNode(tree_view_->itemAt(position));
}

// No node: nothing happens. A group heading is a node without a server: the gate link warns.
void TuClientApp::ConnectNode(QTreeWidgetItem* node) {
    if (!node)
        return;
    Diagnostics::Instance().Event("server chosen: " + node->text(0));
    gate_->ConnectServer(TuTreeView::ServerOf(node));
}

void TuClientApp::TokenAnswered() {
    Diagnostics::Instance().Event("token answered");
    Diagnostics::Instance().Snapshot(main_form_, "launcher-connected");
    if (main_form_)
        Diagnostics::Instance().WindowLayout(*main_form_);
    if (Diagnostics::Instance().AutoStart() && main_form_) {
        if (auto* start = main_form_->findChild<TuStartBtton*>())
            start->click();
    }
}

void TuClientApp::LoadSettings() {
    settings::LoadSettings(settings_, environment_.temp_folder.string(), exe_info_.Title,
                           environment_.profile->AnsiCodepage(), settings_access_);
    down_manager_->SetDownloadLimit(settings_.download_limit_kb);
}

void TuClientApp::SaveSettings() {
    settings::SaveSettings(settings_, environment_.profile->AnsiCodepage(), settings_access_);
}

// Exactly the resolution box class: a derived class keeps its own list.
QList<TuResolutionCombobox*> TuClientApp::ResolutionBoxes() const {
    QList<TuResolutionCombobox*> boxes;
    if (main_form_) {
        for (auto* box : main_form_->findChildren<TuResolutionCombobox*>()) {
            if (box->metaObject() == &TuResolutionCombobox::staticMetaObject)
                boxes.append(box);
        }
    }
    return boxes;
}

void TuClientApp::LoadResolutionList() {
    for (auto* box : ResolutionBoxes()) {
        const QSignalBlocker block(box);
        box->clear();
        for (std::string_view entry : settings::kResolutionList) {
            box->addItem(QString::fromUtf8(entry.data(), static_cast<int>(entry.size())));
        }
    }
    ShowResolutionChoice();
}

void TuClientApp::ShowResolutionChoice() {
    const int index = settings::LoadResolutionList(settings_);
    for (auto* box : ResolutionBoxes()) {
        const QSignalBlocker block(box);
        box->setCurrentIndex(index);
    }
}

// Stored at once: the settings file is read again when the server list arrives, and a choice
// made before that must not fall back to the stored one.
void TuClientApp::ResolutionChosen(const QString& text) {
    settings::ResolutionComboboxChange(settings_, text.toStdString());
    SaveSettings();
    ShowResolutionChoice();
}

void TuClientApp::CloseLauncher() {
    if (!ShowMessageBox({main_form_, BoxIcon::kQuestion, Q(exe_info_.Title),
                         "关闭登陆器的同时客户端也将会被关闭，确定执行吗？", true}))
        return;
    gate_->CloseIfConnected();
    emit EndRequested();
}

void TuClientApp::CentreDialog(QWidget* dialog) const {
    if (!main_form_)
        return;
    const QRect owner = main_form_->geometry();
    const app::Point at =
        app::KeptInside(app::CentredOver(owner.left(), owner.top(), owner.width(), owner.height(),
                                         dialog->width(), dialog->height()),
                        dialog->width(), dialog->height(), AvailableScreenArea());
    dialog->move(at.left, at.top);
}

void TuClientApp::SetSettingDialog(TFrmSetting* dialog) {
    setting_dialog_ = dialog;
}

TFrmSetting* TuClientApp::SettingDialog() {
    if (!setting_dialog_ && main_form_) {
        setting_dialog_ = new TFrmSetting(main_form_);
        emit SettingDialogMade(setting_dialog_);
    }
    return setting_dialog_;
}

void TuClientApp::ShowGameSetting() {
    TFrmSetting* dialog = SettingDialog();
    if (!dialog)
        return;
    dialog->adjustSize();  // its size after layout, so it is centred by that
    CentreDialog(dialog);
    dialog->LoadConfig(settings_);
    if (dialog->exec() == QDialog::Accepted) {
        dialog->TakeChoices(settings_);
        down_manager_->SetDownloadLimit(settings_.download_limit_kb);  // a running update too
        SaveSettings();
        ShowResolutionChoice();
    }
    ReturnFocusTo(main_form_);
}

void TuClientApp::OpenURL(const QString& address) {
    // The desktop's default handler takes the place of the browser named in the registry. It
    // would open local files and programs too: only web pages are handed to it.
    const QUrl url = QUrl::fromUserInput(address);
    const QString scheme = url.scheme().toLower();
    if ((scheme != "http" && scheme != "https") || url.host().isEmpty()) {
        Diagnostics::Instance().Event("not a web address, not opened: " + address);
        return;
    }
    QDesktopServices::openUrl(url);
}

void TuClientApp::DropDownResolution() {
    if (!resolution_combobox_)
        return;
    if (resolution_combobox_->view()->isVisible()) {
        resolution_combobox_->hidePopup();
    } else {
        resolution_combobox_->showPopup();
    }
}

void TuClientApp::SetLoginPasswd() {
    if (!login_exchange_)
        return;
    login_mode_ = login_exchange_->isChecked();
    if (phone_btn_)
        phone_btn_->setVisible(!login_mode_);
}

void TuClientApp::PhoneCountdownTick() {
    const std::uint32_t now = TickCount();
    if (phone_btn_)
        phone_btn_->setText(Q(app::PhoneCountdownCaption(phone_tick_count_, now)));
    if (now > phone_tick_count_) {
        mini_timer_.stop();
        if (phone_btn_) {
            phone_btn_->setEnabled(true);
            phone_btn_->setText(SkinHint(*phone_btn_));
        }
    }
}

}  // namespace launcher::ui
