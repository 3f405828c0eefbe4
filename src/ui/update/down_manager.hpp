#pragma once
// TDownManager: starts the package worker and shows its progress in the launcher window from a
// 30 ms timer on the UI thread: the information label with the download or unpacking text, the
// current bar and the overall bar. One manager lives as long as the controller.

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <memory>

#include "core/net/proxy_route.hpp"
#include "core/update/down_loads.hpp"
#include "core/update/pipeline_shared.hpp"
#include "core/update/rate_limit.hpp"
#include "core/update/transfer_rate.hpp"
#include "ui/update/progress_trace.hpp"

class QWidget;

namespace launcher::platform {
class CurlPackageServices;
}

namespace launcher::ui {

class TuInfLable;
class TuCurProgressBar;
class TuAllProgressBar;
class TuTreeView;

class TDownManager : public QObject {
    Q_OBJECT
  public:
    explicit TDownManager(QObject* parent = nullptr);
    // Cancels a running transfer or unpacking and waits for the worker.
    ~TDownManager() override;

    // Starts a run in `form` unless a worker exists (then only the controls are looked up
    // again). `repair` asks for the full package once and starts a new run after a closed one.
    void OpenDown(QWidget* form, update::PipelineSettings settings, bool repair);
    // Stops every job at once (the launcher is ending).
    void Stop();

    update::PipelineState State() const { return shared_.state; }
    // Packages of the last closed run that stayed unfinished, and entries refused in them.
    const QStringList& Failures() const { return failures_; }
    const QStringList& Refused() const { return refused_; }
    // Red lines for documents and packages a launcher with release keys refused.
    const QStringList& Refusals() const { return refusals_; }
    // Ordinary lines of the last closed run (a manifest update's end line).
    const QStringList& Notes() const { return notes_; }
    // Whether the last closed run could read the published version document.
    bool VersionChecked() const { return version_checked_; }
    // Whether the last closed run updated from a published release manifest.
    bool UsedManifest() const { return used_manifest_; }
    // A notice kept at the end of the status line until it is cleared (a repair waiting for the
    // run under way), so the run's own lines do not hide it.
    void SetNotice(const QString& notice) { notice_ = notice; }
    QString WithNotice(const QString& text) const;
    // A run is open from OpenDown until RunClosed.
    bool Running() const { return worker_ != nullptr; }
    // The player's bandwidth limit in KB/s, 0 for none: every transfer of this and later runs
    // together, a running one within a tenth of a second.
    void SetDownloadLimit(std::int32_t kilobytes_per_second);
    // Which proxy the transfers of later runs go through.
    void SetProxy(net::ProxyRoute proxy) { proxy_ = std::move(proxy); }

  signals:
    // The run has ended and its worker is gone.
    void RunClosed();

  private:
    void FindControls(QWidget* form);
    void Tick();
    void ShowDownloading(const update::TDownLoadFile* job, std::int32_t index);
    void ShowPlanBytes();
    void FillBars();
    void Collect(const update::TDownLoadFile& job);
    void Close();
    void SetLabel(const QString& text, const QColor& colour);

    update::PipelineShared shared_;
    std::shared_ptr<update::RateLimit> limit_ = std::make_shared<update::RateLimit>();
    net::ProxyRoute proxy_;
    std::unique_ptr<platform::CurlPackageServices> services_;
    std::unique_ptr<update::TDownLoads> worker_;
    QTimer timer_;
    QPointer<QWidget> form_;
    QPointer<TuInfLable> label_;
    QPointer<TuCurProgressBar> cur_bar_;
    QPointer<TuAllProgressBar> all_bar_;
    QPointer<TuTreeView> tree_;
    ProgressTrace trace_;
    QString shown_text_;
    QString notice_;
    bool pictured_download_ = false;
    update::TransferRate rate_;  // of the bytes the status line counts
    QStringList failures_;
    QStringList refused_;
    QStringList refusals_;
    QStringList notes_;
    bool version_checked_ = true;
    bool used_manifest_ = false;
};

}  // namespace launcher::ui
