#include "ui/app/startup.hpp"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QTranslator>
#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>

#include "core/app/controller_rules.hpp"
#include "core/config/appended_config.hpp"
#include "platform/archive/archive.hpp"
#include "platform/display/font_language.hpp"
#include "platform/instance/instance_lock.hpp"
#include "platform/store/user_temp.hpp"
#include "ui/app/backdrop_window.hpp"
#include "ui/app/client_app.hpp"
#include "ui/app/damaged_launcher.hpp"
#include "ui/app/diagnostics.hpp"
#include "ui/app/instance_activation.hpp"
#include "ui/app/message_box.hpp"
#include "ui/app/qt_translations.hpp"
#include "ui/app/quit_signals.hpp"
#include "ui/app/taskbar_entry.hpp"
#include "ui/skin/controls.hpp"
#include "ui/skin/main_form.hpp"

namespace launcher::ui {

namespace {

// What a failed depth switch reports; the window system here cannot change the depth.
constexpr long kDepthChangeFailed = -1;

std::filesystem::path OwnExecutable() {
    std::error_code error;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : path;
}

// A 24-bit X11 visual stores 32 bits per pixel.
bool DisplayIsTrueColor() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return !screen || screen->depth() >= 24;
}

void EnsureTrueColor(const QString& title) {
    if (DisplayIsTrueColor()) return;
    ShowMessage(nullptr, BoxIcon::kNone, title,
                QString::fromStdString(app::TrueColorFailureMessage(kDepthChangeFailed)));
}

// The general error handler: an exception that escapes a handler ends that one event, is
// reported, and never unwinds through Qt's event loop.
class LauncherApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "launcher: %s\n", error.what());
        } catch (...) {
            std::fprintf(stderr, "launcher: unexpected error\n");
        }
        return false;
    }
};

SkinSource SkinSourceOf(const std::filesystem::path& executable,
                        const config::TExecutableStructure& record,
                        const profile::Profile& profile) {
    return SkinSource{executable, record.SkinOffset, record.SkinSize,
                      profile.Require("blowfish", "skin_password"),
                      SkinContext{profile.AnsiCodepage()}};
}

int Fail(const std::filesystem::path& executable, const std::exception& error) {
    const bool unconfigured = dynamic_cast<const config::NotConfiguredError*>(&error) != nullptr;
    std::fprintf(stderr, "launcher: %s%s: %s\n", executable.c_str(),
                 unconfigured ? " is not a configured launcher (pack it with launcherctl pack)"
                              : ": cannot read its configuration",
                 error.what());
    if (DisplayAvailable())
        ShowDamagedLauncherBox();
    return 1;
}

// The window and the backdrop's pictures are on screen once both have painted and the event
// loop has come round again: their painted pictures are flushed by then. `then` runs next.
void AnnounceOnScreen(TMainForm& form, TSplashForm_Login_VeskM2& backdrop,
                      std::function<void()> then) {
    auto painted = std::make_shared<int>(0);
    const auto one_painted = [painted, then = std::move(then)] {
        if (++*painted != 2)
            return;
        QTimer::singleShot(0, [then] {
            Diagnostics::Instance().StartTiming("window on screen", true);
            Diagnostics::Instance().Event("window on screen");
            then();
        });
    };
    QObject::connect(&form, &TMainForm::FirstPainted, &form, one_painted);
    QObject::connect(&backdrop, &TSplashForm_Login_VeskM2::FirstPainted, &backdrop, one_painted);
}

}  // namespace

int RunLauncher(int argc, char** argv) {
    const Diagnostics& trace = Diagnostics::Instance();  // start timings count from here
    // A launcher started by its own self-update writes where the old one wrote; a reader that
    // went away with the old process must not end the new one.
    std::signal(SIGPIPE, SIG_IGN);
    const profile::Profile& profile = profile::Profile::Embedded();
    // The launcher's texts are in the skin's language whatever the desktop's locale is.
    platform::MatchFontsForLanguage(platform::FontLanguageOfCodepage(profile.AnsiCodepage()));
    LauncherApplication app(argc, argv);
    trace.StartTiming("application");
    // The backdrop window is the main window; the loop ends only on the controller's request.
    app.setQuitOnLastWindowClosed(false);
    QTranslator qt_texts;
    InstallQtTranslations(qt_texts);
    // Update packages are RAR archives: a launcher whose archive library cannot read them is
    // as broken as one without its RAR library.
    if (!platform::ArchiveReadsRar()) {
        ShowMessage(nullptr, BoxIcon::kError, "提示", "启动登陆器失败，登陆器已损坏。Code(RARDLL)");
        return 1;
    }
    const std::filesystem::path executable = OwnExecutable();

    config::TExecutableStructure record;
    try {
        record = config::ReadExecutableStructure(executable.string(),
                                                 config::ConfigKeys::FromProfile(profile));
    } catch (const std::exception& error) {
        return Fail(executable, error);
    }
    trace.StartTiming("configuration read");
    // Each window carries its own caption: an application display name would be appended to
    // every one of them (" — title").
    const QString title = QString::fromStdString(record.Title);

    std::optional<platform::InstanceLock> lock;
    std::filesystem::path runtime;
    try {
        runtime = platform::RuntimeDirectory();
        lock = platform::InstanceLock::TryAcquire(record.Title, runtime);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "launcher: cannot take the instance lock: %s\n", error.what());
        return 1;
    }
    if (!lock) {
        ActivateRunningInstance(
            QString::fromStdString(platform::ActivationSocketPath(record.Title, runtime)));
        return 0;
    }
    EnsureTrueColor(title);

    std::unique_ptr<TuClientApp> controller;
    TuClientApp::Environment environment{executable, platform::UserTempFolder(), &profile};
    if (auto delays = trace.CatalogueRetryDelays(); !delays.empty())
        environment.catalogue_retry_delays = std::move(delays);
    try {
        controller = std::make_unique<TuClientApp>(std::move(environment));
    } catch (const std::exception& error) {
        return Fail(executable, error);
    }
    SetApplication(controller.get());
    trace.StartTiming("controller created");

    QDir::setCurrent(QString::fromStdString(executable.parent_path().string()));

    TSplashForm_Login_VeskM2 backdrop(title, controller.get());
    InstanceActivationServer activation(
        QString::fromStdString(lock->ActivationSocket().string()), [&backdrop] {
            Diagnostics::Instance().Event("brought to the front by a second start");
            backdrop.ComeToFront();
        });

    const bool true_color = DisplayIsTrueColor();
    TMainForm form(&backdrop);
    QObject::connect(&form, &TMainForm::FirstPainted, &form,
                     [] { Diagnostics::Instance().Event("window painted"); });
    trace.StartTiming("windows created");
    const SkinOutcome skin =
        form.LoadFromSkinData(SkinSourceOf(executable, record, profile), true_color, title);
    trace.StartTiming("skin read and controls built");
    // One taskbar entry, the backdrop's, with the skin's icon or the built-in one. Drawing the
    // built-in one takes milliseconds the first paint does not need: it comes with the rest of
    // the window, and a taskbar takes the icon of a mapped window as it changes.
    if (form.testAttribute(Qt::WA_SetWindowIcon))
        QApplication::setWindowIcon(form.windowIcon());
    else
        QObject::connect(controller.get(), &TuClientApp::RestOfWindowBuilt, &backdrop,
                         [] { QApplication::setWindowIcon(BuiltInIcon()); });
    // What the first paint does not need waits until the window is on screen.
    AnnounceOnScreen(form, backdrop,
                     [controller = controller.get()] { controller->BuildRestOfWindow(); });
    KeepOffTaskbar(form);
    form.SetBackdrop(&backdrop);
    backdrop.SetTrueColor(true_color);
    backdrop.SetMainForm(&form);
    backdrop.setGeometry(form.geometry());
    QObject::connect(controller.get(), &TuClientApp::SettingDialogMade, &backdrop,
                     [&backdrop](QWidget* dialog) { backdrop.SetFrontDialogs({dialog}); });
    controller->SetMainForm(&form, TuClientApp::RestOfWindow::kAfterFirstPaint);
    controller->Open();
    if (skin == SkinOutcome::kUnreadable)
        controller->Print(TMessageType::mtError, "登陆器皮肤无法读取，已使用默认界面");

    trace.StartTiming("controller opened");

    // A transfer still running (even inside a nested wait) gives up, so the loop ends at once.
    const auto end_launcher = [&app, controller = controller.get()] {
        controller->CancelTransfers();
        app.quit();
    };
    QObject::connect(controller.get(), &TuClientApp::EndRequested, &app, end_launcher,
                     Qt::QueuedConnection);
    QuitOnTerminationSignals(&app, end_launcher);

    backdrop.show();
    backdrop.UpdateForm();
    trace.StartTiming("backdrop shown");
    form.repaint();  // the player sees the window before the start-up task runs
    trace.StartTiming("window painted");
    Diagnostics::Instance().WindowLayout(form);
    const int code = app.exec();
    SetApplication(nullptr);
    controller.reset();  // saves the settings file
    return code;
}

}  // namespace launcher::ui
