/*
 * Runs the launcher's self-update. RunSelfUpdate builds tool services and a Relay, then runs
 * PrepareSelfUpdate through RunWhileProcessingEvents while the UI thread keeps handling events.
 * When that gives a plan, it writes and starts the swap script. The worker's print and progress
 * callbacks go through the Relay, which queues each call onto the Relay's own thread, so only that
 * thread touches the controls. Pending relay events are delivered before the Relay goes out of
 * scope.
 */
#include "ui/update/self_update_run.hpp"

#include <unistd.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <fstream>

#include "core/update/self_update.hpp"
#include "platform/packages/tool_services.hpp"
#include "platform/process/spawn.hpp"
#include "ui/app/blocking_call.hpp"
#include "ui/skin/controls.hpp"

namespace launcher::ui {

namespace {

namespace fs = std::filesystem;

// Brings the worker's lines and progress to the UI thread: the download shows in the status
// line and in both bars, as a package's does.
class Relay : public QObject {
  public:
    // The controls are looked up once, here; a null form leaves all three null.
    explicit Relay(const UpdateRunContext& context)
        : context_(context),
          bar_(context.form ? LastCreated<TuCurProgressBar>(*context.form) : nullptr),
          all_bar_(context.form ? LastCreated<TuAllProgressBar>(*context.form) : nullptr),
          label_(context.form ? LastCreated<TuInfLable>(*context.form) : nullptr) {}

    void Print(const std::string& text, bool error) {
        // The text is converted on the calling thread and captured by value, but `this` is
        // captured too, so the Relay must outlive every queued call.
        Post([this, error, line = QString::fromStdString(text)] {
            context_.print(error ? TMessageType::mtError : TMessageType::mtNormal, line);
        });
    }
    void Progress(std::int32_t all, std::int32_t position) {
        Post([this, all, position] {
            for (QProgressBar* bar : {static_cast<QProgressBar*>(bar_.data()),
                                      static_cast<QProgressBar*>(all_bar_.data())}) {
                if (bar) {
                    // Both bars get the same range and position.
                    bar->setRange(0, all);
                    bar->setValue(position);
                }
            }
            if (label_)
                label_->setText(QString::asprintf(
                    "正在下载 %s (%.2f MB/%.2f MB)", context_.info.LoginVerFile.c_str(),
                    static_cast<double>(position) / 1048576.0, static_cast<double>(all) / 1048576.0));
        });
    }

  private:
    template <class Call>
    void Post(Call call) {
        // Queued with the Relay as context, so the call runs on the Relay's thread when its event
        // loop next processes events.
        QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
    }
    // Held by reference, so the context must outlive the Relay.
    const UpdateRunContext& context_;
    QPointer<TuCurProgressBar> bar_;
    QPointer<TuAllProgressBar> all_bar_;
    QPointer<TuInfLable> label_;
};

// Writes the script into the temporary folder and starts it; false when it cannot be written.
bool StartSwap(const update::SelfUpdatePlan& plan) {
    // A random 128-bit name keeps the script from clashing with other files in the temporary
    // folder.
    const fs::path script =
        plan.temp_folder / (QUuid::createUuid().toString(QUuid::Id128).toStdString() + ".sh");
    {
        std::ofstream out(script, std::ios::binary | std::ios::trunc);
        out << update::ShellScript(plan.script, plan.temp_folder.string(), ::getpid(),
                                   fs::current_path().string());
        // The flush result catches a failed write; the closing brace then closes the file before
        // the shell opens it.
        if (!out.flush())
            return false;
    }
    // The launcher ends either way: a script that did not start changed nothing.
    (void)process::Spawn("/bin/sh", {"sh", script.string()}, fs::current_path());
    return true;
}

}  // namespace

bool RunSelfUpdate(const UpdateRunContext& context, const fs::path& executable) {
    // The cancel flag and proxy go to every transfer the check makes.
    platform::CurlToolServices services(context.codepage, context.cancel, context.proxy);
    Relay relay(context);
    const update::SelfUpdateContext request{
        context.info,
        executable,
        context.home,
        services,
        [&relay](const std::string& text, bool error) { relay.Print(text, error); },
        [&relay](const catalogue::TUpdateItem&, std::int32_t all, std::int32_t position) {
            relay.Progress(all, position);
        }};
    const auto plan = RunWhileProcessingEvents([&] { return update::PrepareSelfUpdate(request); });
    // Delivers the Relay's last queued lines and progress now, while it still exists.
    QCoreApplication::sendPostedEvents(&relay);
    // With no plan, no script is written and the result is false.
    return plan && StartSwap(*plan);
}

}  // namespace launcher::ui
