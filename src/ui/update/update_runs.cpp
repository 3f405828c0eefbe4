/*
 * Runs one list of update items, system or background, through TUpdateManager on a worker while
 * the UI thread keeps processing events. BarUpdates installs the manager's callbacks, and each one
 * queues its work onto the UI thread. There it moves the current bar, steps the overall bar by one
 * per finished file, forwards messages to the print callback and feeds the progress trace. After
 * the worker returns, pending updates are delivered, then one closing line reports success, the
 * number of failed items, or an exception.
 */
#include "ui/update/update_runs.hpp"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include "core/update/update_manager.hpp"
#include "platform/packages/tool_services.hpp"
#include "ui/app/blocking_call.hpp"
#include "ui/skin/controls.hpp"
#include "ui/update/progress_trace.hpp"

namespace launcher::ui {

namespace {

using catalogue::TutDownType;

// The manager's callbacks come from the worker thread; the bars belong to the UI thread.
class BarUpdates : public QObject {
  public:
    BarUpdates(QWidget* form, std::function<void(TMessageType, const QString&)> print)
        : cur_(form ? LastCreated<TuCurProgressBar>(*form) : nullptr),
          all_(form ? LastCreated<TuAllProgressBar>(*form) : nullptr),
          print_(std::move(print)) {}

    void Connect(update::TUpdateManager& manager) {
        // Each file starts with the current bar at 0 of 100, until its first progress call sets
        // the real range.
        manager.OnFileBegin = [this] { Post([this] { SetCur(0, 100); }); };
        manager.OnFileEnd = [this] {
            Post([this] {
                if (cur_)
                    cur_->setValue(cur_->maximum());
                if (all_)
                    all_->setValue(all_->value() + 1);
                Trace();
            });
        };
        manager.OnProgress = [this](const catalogue::TUpdateItem&, std::int32_t all,
                                    std::int32_t position) {
            // The callback gives (all, position), while SetCur takes (position, maximum).
            Post([this, all, position] { SetCur(position, all); });
        };
        manager.OnPrint = [this](const catalogue::TUpdateItem&, const std::string& text) {
            // All three message kinds go through Print, which converts on the worker thread and
            // queues the rest.
            Print(TMessageType::mtNormal, text);
        };
        manager.OnWarning = [this](const catalogue::TUpdateItem&, const std::string& text) {
            Print(TMessageType::mtWaringin, text);
        };
        manager.OnError = [this](const catalogue::TUpdateItem&, const std::string& text) {
            Print(TMessageType::mtError, text);
        };
    }

  private:
    template <class Call>
    void Post(Call call) {
        QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
    }
    void SetCur(int position, int maximum) {
        if (cur_) {
            cur_->setRange(0, maximum);
            cur_->setValue(position);
        }
        Trace();
    }
    void Print(TMessageType kind, const std::string& text) {
        Post([this, kind, line = QString::fromStdString(text)] {
            last_line_ = line;
            print_(kind, line);
            Trace();
        });
    }
    // The last message serves as both step and label, so each new message is traced at once, while
    // bar moves alone are throttled.
    void Trace() { trace_.Observe(last_line_, last_line_, cur_, all_); }

    QPointer<TuCurProgressBar> cur_;
    QPointer<TuAllProgressBar> all_;
    std::function<void(TMessageType, const QString&)> print_;
    ProgressTrace trace_;
    QString last_line_;
};

// The next start runs the items again; a package repair does not touch them.
QString FailedItemsLine(TutDownType type, int failed) {
    // The kind word depends on the type; the count comes first in the line.
    const QString kind = type == TutDownType::dtSystem ? "关键" : "后台";
    return QString("%1个%2文件更新失败，请重新启动登陆器再试").arg(failed).arg(kind);
}

}  // namespace

void RunUpdateItems(const UpdateRunContext& context, TutDownType type) {
    const bool system = type == TutDownType::dtSystem;
    const int count = system ? context.info.SysFileCount() : context.info.BgFileCount();
    if (context.form) {
        // Every overall bar in the form gets the range, not only the most recently created one as
        // BarUpdates uses.
        for (auto* bar : context.form->findChildren<TuAllProgressBar*>()) {
            bar->setRange(0, count);
            bar->setValue(0);
        }
    }
    platform::CurlToolServices services(context.codepage, context.cancel, context.proxy);
    update::TUpdateManager manager(context.info, services);
    manager.HomePath = context.home;
    // The same cancel flag reaches both the services and the manager.
    manager.Cancel = context.cancel;
    BarUpdates bars(context.form, context.print);
    bars.Connect(manager);
    // Nothing may escape the worker thread; a failure there is reported here (-1).
    const int failed = RunWhileProcessingEvents([&] {
        try {
            return manager.DownloadBy(type);
        } catch (const std::exception&) {
            return -1;
        }
    });
    QCoreApplication::sendPostedEvents(&bars);  // the last progress before the final line
    // An exception takes precedence; otherwise any nonzero count gives the failure line, and zero
    // gives the success line for the type.
    if (failed < 0)
        context.print(TMessageType::mtError, "更新异常...");
    else if (failed > 0)
        context.print(TMessageType::mtError, FailedItemsLine(type, failed));
    else
        context.print(TMessageType::mtNormal,
                      system ? "关键更新已完成,可以进入游戏了" : "所有后台文件更新完成...");
}

}  // namespace launcher::ui
