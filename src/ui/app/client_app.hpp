#pragma once
// TuClientApp: the launcher's controller. Owns the catalogue root, the gate link and the
// timers; runs the one-shot start-up task; answers the skinned controls' commands; writes the
// status lines. Work that is more than wiring lives in the core.

#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "core/catalogue/server_info.hpp"
#include "core/config/exe_structure.hpp"
#include "core/launch/client_location.hpp"
#include "core/launch/start_game_params.hpp"
#include "core/net/proxy_route.hpp"
#include "core/profile/profile.hpp"
#include "core/settings/launcher_settings.hpp"
#include "core/gate/frame.hpp"
#include "core/gate/message_coder.hpp"
#include "core/update/down_loads.hpp"
#include "core/update/file_down_manager.hpp"
#include "platform/store/private_file.hpp"
#include "ui/account/account_operations.hpp"
#include "ui/account/new_account_dialog.hpp"
#include "ui/app/application.hpp"
#include "ui/gate/gate_host.hpp"

class QAbstractButton;
class QLineEdit;
class QTreeWidgetItem;

namespace launcher::ui {

class TMainForm;
class TuTreeView;
class TuResolutionCombobox;
class TuWebBrowser;
class TFrmSetting;
class TGateLink;
class TDownManager;
class AccountDialogs;
class AccountDialog;
struct UpdateRunContext;

class TuClientApp : public QObject,
                    public IuApplication,
                    public IGateHost,
                    public IAccountOperations {
    Q_OBJECT
public:
    struct Environment {
        std::filesystem::path executable;   // the launcher's own file, carrying its configuration
        std::filesystem::path temp_folder;  // the user's private folder for the settings file
        const profile::Profile* profile = nullptr;
        // Waits before each new try of a catalogue that could not be read; the last repeats.
        std::vector<std::chrono::milliseconds> catalogue_retry_delays = {
            std::chrono::seconds(10), std::chrono::seconds(30), std::chrono::seconds(60)};
    };

    // Reads the appended configuration and the settings file. Throws when the configuration
    // cannot be read: the launcher then ends.
    explicit TuClientApp(Environment environment, QObject* parent = nullptr);
    // Saves the settings file.
    ~TuClientApp() override;

    // IuApplication
    void StartGame() override;
    void CloseLauncher() override;
    void ShowNewAccount() override;
    void ShowChangePassword() override;
    void ShowGetBackPassword() override;
    void OpenURL(const QString& address) override;
    void ShowGameSetting() override;
    void Repair() override;
    void DropDownResolution() override;
    void ShowPhoneRegAccount() override;
    void SetLoginPasswd() override;

    // What the window's first paint does not need: built with the binding, or later by
    // BuildRestOfWindow.
    enum class RestOfWindow { kNow, kAfterFirstPaint };
    // Binds the launcher window's controls; called once the window is built.
    void SetMainForm(TMainForm* form, RestOfWindow rest = RestOfWindow::kNow);
    // Builds the account and settings dialogs and starts the news page's first navigation,
    // once per window; the start-up task does it at the latest. A dialog asked for earlier is
    // built then. Announced by RestOfWindowBuilt.
    void BuildRestOfWindow();
    // Another settings dialog in place of the one made over the launcher window.
    void SetSettingDialog(TFrmSetting* dialog);
    // Arms the start-up task and fills the account box.
    void Open();

    void Print(TMessageType kind, const QString& text) override;
    void FillServerTree();
    bool CheckServerInfo();
    void LoadSettings();
    void SaveSettings();
    // Fills the window's resolution boxes with the one list and shows the current choice.
    void LoadResolutionList();
    void SetLoginButtonsEnabled(bool enabled) override;

    // IGateHost
    gate::FrameSequence& FrameCode() override { return code_; }
    gate::TMessageCoder& Coder() override { return *coder_; }
    void SetCurServerID(std::int32_t id) override { settings_.CurServerID = id; }
    void HandleGateMessage(const gate::GateMessageText& message) override;
    void TokenAnswered() override;

    // IAccountOperations: no account request is sent over the gate.
    bool ChangePasswdParam(const QString& sAccount, const QString& sPasswd1,
                           const QString& sPasswd2, const QString& sCode) override;
    void SendGetBackPassWord(const QString& ID, const QString& NewPass, const QString& Q1,
                             const QString& A1, const QString& Q2, const QString& A2,
                             const QString& birthday) override;
    bool PhoneRegAccountParam(const QString& sId, const QString& sCode,
                              const QString& sPasswd2) override;
    // The account dialogs over the launcher window, built on first use; none without a window.
    AccountDialogs* Dialogs();

    // The backdrop's timer consumes the connect-pending flag and connects to the selection.
    bool TakeConnectPending();
    void ConnectSelectedServer();

    bool CheckVer() const { return at_check_ver_; }
    // Addresses of the skin's page buttons (home, pay, contact), recorded at binding.
    const QString& sHomePage() const { return home_page_; }
    const QString& sPayPage() const { return pay_page_; }
    const QString& sContactPage() const { return contact_page_; }
    // Transfers still running give up at once (the launcher is ending).
    void CancelTransfers();
    TGateLink& GateLink() { return *gate_; }
    catalogue::TServerInfo& ServerInfo() { return *server_info_; }
    const config::TExecutableStructure& ExeInfo() const { return exe_info_; }
    settings::SettingsValues& Settings() { return settings_; }

signals:
    // The event loop should end: confirmed close, game started, self-update installed.
    void EndRequested();
    // Every status line, as Print shows it.
    void StatusPrinted(launcher::ui::TMessageType kind, QString text);
    // A server list document arrived on the worker thread; applied on the UI thread.
    void ServerListReceived(QString text);
    // The server list document could not be fetched (no answer, error status, too large);
    // `cause` names the address and the reason, for the trace.
    void ServerListFailed(QString cause);
    // The server list document came without a valid signature; `line` names it.
    void ServerListRefused(QString line);
    // The settings dialog was made over the launcher window.
    void SettingDialogMade(QWidget* dialog);
    // The rest of the window was built (once per window): what else the first paint did not
    // need may follow it.
    void RestOfWindowBuilt();

  private:
    void StartupTick();
    void RunStartupStage(const std::function<void()>& steps);
    void LoadCatalogueAndUpdate();
    void ScheduleCatalogueRetry();
    void CatalogueRetryTick();
    void PhoneCountdownTick();
    std::optional<std::string> FetchModInfo(const std::string& address);
    bool ApplyModInfo(const std::string& body);
    void DownLoadSrvList(const std::string& address);
    void ApplyServerList(const QString& text);
    void ServerListFailure(const QString& cause);
    void ApplyDisplayDefaults();
    QList<TuResolutionCombobox*> ResolutionBoxes() const;
    // Applies the stored resolution index and shows it in every resolution box.
    void ShowResolutionChoice();
    void ResolutionChosen(const QString& text);
    void BindPageButtons(TMainForm& form);
    void CentreDialog(QWidget* dialog) const;
    // The settings dialog, made over the launcher window on first use; none without a window.
    TFrmSetting* SettingDialog();
    void ShowAccountDialog(AccountDialog* dialog);
    TFrmNewAccount::RegisterCall AccountRegistration() const;

    void LocateGameClient();
    void DoHttp();
    bool UpdateMySelf();
    void CreateDesktopShortcut();
    void RegisterDownIfNeedFiles();
    void UpdateSysFiles();
    void UpdateBgFiles();
    update::PipelineSettings PackageSettings() const;
    UpdateRunContext ItemRunContext();
    void PackageRunClosed();
    void OpenPackageRun(bool repair);
    bool StartQueuedRepair();
    // The start buttons follow the gate link, and stay off while a package run is open.
    void ApplyStartEnabled();
    void TreeMouseDown(const QPoint& position);
    void PressStartButton();
    void ConnectNode(QTreeWidgetItem* node);
    bool RefuseStart();
    void LaunchGame();
    std::filesystem::path GameExe() const;

    Environment environment_;
    config::TExecutableStructure exe_info_;
    settings::SettingsValues settings_;
    // Taken from the settings file at the start: every transfer of the run goes the same way.
    net::ProxyRoute proxy_;
    store::PrivateSettingsAccess settings_access_;
    std::unique_ptr<catalogue::TServerInfo> server_info_;
    launch::ClientLocation location_;        // g_sMirPath and how it was found
    std::vector<pid_t> running_clients_;     // RunningClients

    bool startup_started_ = false;
    bool rest_pending_ = false;  // BuildRestOfWindow has not run for this window yet
    int startup_waits_ = 0;  // ticks the start-up task waited for the first paint
    bool at_check_ver_ = true;
    bool connect_pending_ = false;
    bool login_buttons_enabled_ = false;  // as the gate link last asked
    bool repair_queued_ = false;
    bool catalogue_loaded_ = false;
    bool self_updating_ = false;  // from the launcher's own update's fetch until its swap  // a catalogue was read: packages have an address
    bool login_mode_ = false;
    gate::FrameSequence code_;  // FCode: the frame sequence digit of the whole process
    std::unique_ptr<gate::TMessageCoder> coder_;
    std::unique_ptr<TGateLink> gate_;
    std::uint32_t phone_tick_count_ = 0;

    QTimer timer_;
    QTimer mini_timer_;
    QTimer catalogue_retry_timer_;  // counts down on the status line to the next try
    QDeadlineTimer catalogue_retry_due_;
    std::chrono::milliseconds catalogue_retry_delay_{0};
    int catalogue_retries_ = 0;
    QPointer<TMainForm> main_form_;
    QPointer<TuTreeView> tree_view_;
    QPointer<TuResolutionCombobox> resolution_combobox_;
    QPointer<QLineEdit> edit_id_;
    QPointer<QLineEdit> edit_pw_;
    QPointer<QAbstractButton> phone_btn_;
    QPointer<QAbstractButton> login_exchange_;
    QPointer<TuWebBrowser> web_browser_;
    QString home_page_;
    QString pay_page_;
    QString contact_page_;
    QPointer<TFrmSetting> setting_dialog_;

    std::unique_ptr<TDownManager> down_manager_;
    update::TFileDownManager file_down_manager_;
    std::atomic<bool> cancel_transfers_{false};
    std::string modinfo_address_;  // of the mod information being applied, for the trace
    std::thread server_list_worker_;
    std::unique_ptr<AccountDialogs> account_dialogs_;
    QString FNewAccount;  // the account name of the last registration attempt
};

}  // namespace launcher::ui
