// TuClientApp: the game client folder, the desktop shortcut and the game start.
#include <exception>

#include "core/launch/client_location.hpp"
#include "core/launch/desktop_shortcut.hpp"
#include "core/launch/game_command.hpp"
#include "core/launch/game_env.hpp"
#include "core/launch/params_cipher.hpp"
#include "core/launch/start_check.hpp"
#include "platform/pe/file_version.hpp"
#include "platform/process/spawn.hpp"
#include "platform/store/registry_store.hpp"
#include "platform/store/user_dirs.hpp"
#include "ui/app/client_app.hpp"
#include "ui/app/diagnostics.hpp"
#include "ui/app/message_box.hpp"
#include "ui/app/qt_text.hpp"
#include "ui/gate/gate_link.hpp"
#include "ui/update/down_manager.hpp"
#include "ui/skin/main_form.hpp"

namespace launcher::ui {

// Stores the result in location_, which CreateDesktopShortcut, GameExe and LaunchGame read
// afterwards, so those calls see only the folders found by the latest call.
void TuClientApp::LocateGameClient() {
    store::IniRegistryStore registry;
    const pe::FileVersions versions;
    location_ = launch::LocateGameClient(
        {environment_.executable, exe_info_.sAppName, exe_info_.nGMChannel}, registry, versions);
}

void TuClientApp::CreateDesktopShortcut() {
    const std::string name = launch::LauncherFileName(exe_info_.sAppName);
    // The target is chosen from the launcher's file name in the launcher's folder, the same name
    // in the client folder, and the running executable; the shortcut carries the app name.
    const std::filesystem::path target = launch::ShortcutTarget(
        location_.Launcher.FilePath / name, location_.MirPath / name, environment_.executable);
    launch::CreateDesktopShortcut(store::DesktopFolder(), target, exe_info_.sAppName);
}

// The game never starts on a client whose packages are being written.
void TuClientApp::StartGame() {
    if (down_manager_->Running()) {
        Print(TMessageType::mtWaringin, "客户端正在更新，请等待更新完成");
        return;
    }
    // Any std::exception thrown while checking or launching ends as a red status line; no process
    // is then recorded and the launcher stays open.
    try {
        if (!RefuseStart())
            LaunchGame();
    } catch (const std::exception& error) {
        Print(TMessageType::mtError, Q(error.what()));
    }
}

bool TuClientApp::RefuseStart() {
    // The check weighs the remembered server ID, whether the game executable exists, how many
    // clients this launcher has started, and the catalogue's client limit.
    const std::optional<launch::StartRefusal> refusal =
        launch::CheckStartGame({settings_.CurServerID, std::filesystem::exists(GameExe()),
                                running_clients_.size(), server_info_->MaxClient});
    if (!refusal)
        return false;
    // The refusal names its own form: a red status line or a modal error box; either way the
    // caller does not launch.
    if (refusal->report == launch::RefusalReport::kErrorLine) {
        Print(TMessageType::mtError, Q(refusal->text));
    } else {
        ShowMessage(main_form_, BoxIcon::kError, "提示", Q(refusal->text));
    }
    return true;
}

void TuClientApp::LaunchGame() {
    const profile::Profile& profile = *environment_.profile;
    const catalogue::TServerInfo& info = *server_info_;
    // A PE executable means the game runs under the Windows runner; this one test decides both the
    // settings path form and the command that is planned.
    const bool windows_game = pe::IsPeFile(GameExe());
    const gate::TCurrentServer& server = gate_->CurrentServer();
    const launch::TStartGameParams params = launch::MakeStartGameParams(
        {server.CurServerName, server.CurServerIP, server.CurServerKey, server.CurServerPort},
        {info.ResFolder(), info.EnabledMini, info.ClientType, info.AutoClientType,
         info.AssistantKind},
        {settings_.full_screen, settings_.wait_vblank, settings_.do_3d, settings_.screen_width,
         settings_.screen_height, settings_.new_interface != 0});
    // The game under the Windows runner opens the settings file through the runner's paths.
    const std::string settings_path = windows_game
                                          ? launch::ToRunnerPath(settings_.settings_file_path)
                                          : settings_.settings_file_path;
    // The environment file is written into the client folder before the process is spawned.
    launch::WriteGameEnv(
        location_.MirPath,
        {exe_info_.nGMChannel, exe_info_.nGMNum, settings_.g_sResolution, settings_.CurServerID,
         exe_info_.sGameAddress, exe_info_.SignKey, settings_path},
        profile.Require("envjson", "key"));
    // The parameters are encoded in the profile's ANSI codepage, then enciphered with the
    // profile's key, and passed to the game as a single argument.
    const std::string argument = launch::EncipherStartGameParams(
        launch::EncodeStartGameParams(params, profile.AnsiCodepage()),
        profile.Require("blowfish", "game_param_password"));
    const launch::GameCommand command = launch::PlanGameCommand(
        location_.MirPath, argument, windows_game, launch::WindowsRunner(profile));
    const process::SpawnResult started = process::Spawn(command.program, command.argv, command.cwd);
    // A non-zero spawn error only prints its text; the launcher is not asked to end.
    if (started.error != 0) {
        Print(TMessageType::mtError, Q(launch::StartFailureText(started.error)));
        return;
    }
    // The process ID joins running_clients_, whose size RefuseStart compares with the client limit
    // on the next start; after that the launcher is asked to end.
    running_clients_.push_back(started.pid);
    Diagnostics::Instance().Event(QString("game started, process %1").arg(started.pid));
    emit EndRequested();
}

// The same path serves both the existence check in RefuseStart and the PE test in LaunchGame.
std::filesystem::path TuClientApp::GameExe() const {
    return location_.MirPath / launch::kGameExeName;
}
}  // namespace launcher::ui
