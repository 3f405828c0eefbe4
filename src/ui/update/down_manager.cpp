/*
 * Drives a package run from the UI thread. OpenDown clears the previous run's results, builds the
 * curl services and the TDownLoads worker over the shared pipeline state, and starts a 30 ms
 * timer. Each Tick reads one snapshot of that shared state and, depending on the pipeline state,
 * paints the label and both bars, fills the bars once the run is done, or closes the run. Close
 * joins the worker, copies its refusals, notes and per-job outcomes into the string lists,
 * re-enables the tree and emits RunClosed. The controls are looked up again on each OpenDown and
 * held as QPointers, so a destroyed form leaves them null.
 */
#include "ui/update/down_manager.hpp"

#include <QPalette>
#include <algorithm>
#include <chrono>
#include <limits>

#include "platform/packages/package_services.hpp"
#include "ui/app/diagnostics.hpp"
#include "ui/skin/controls.hpp"

namespace launcher::ui {

namespace {

using update::PipelineState;
using update::TDownLoadStep;

// Stall timeout given to each transfer when the settings list mirrors; a single server keeps the
// default.
constexpr std::chrono::seconds kMirrorStall{8};
// Yellow colours the transfer lines; lime colours the unpacking line and the label once the run is
// closed.
const QColor kYellow(255, 255, 0);
const QColor kLime(0, 255, 0);

// Bars take int; very large packages are shown in KiB steps so the numbers fit.
void SetBar(QProgressBar* bar, std::int64_t position, std::int64_t maximum) {
    // Shifts both values right by 10 until the maximum fits an int, so the ratio is kept. For
    // example, a 5 GiB maximum of 5368709120 shifts once to 5242880.
    while (maximum > std::numeric_limits<int>::max()) {
        position >>= 10;
        maximum >>= 10;
    }
    bar->setRange(0, static_cast<int>(maximum));
    // The position is capped at the maximum, so a count that overshoots shows a full bar rather
    // than a value QProgressBar would ignore as out of range.
    bar->setValue(static_cast<int>(std::min(position, maximum)));
}

// The overall bar counts each job in hundredths, so it moves with the bytes of a long transfer:
// the transfer takes the first 90, the unpacking the rest.
constexpr std::int64_t kJobSteps = 100;
constexpr std::int64_t kTransferSteps = 90;

// Maps a job to 0..100. While transferring it gives done/max of 90; while unpacking it gives 90
// plus done/max of the last 10. With max 200 and done 50, a transfer gives 50*90/200 = 22 and
// unpacking gives 90 + 50*10/200 = 92. A zero maximum gives 0 while transferring and 90 while
// unpacking.
std::int64_t JobSteps(const update::TDownLoadFile& job) {
    const std::int64_t maximum = job.WorkCountMax();
    // Clamping first keeps a count past the maximum from pushing the job beyond its 100 steps.
    const std::int64_t done = std::clamp<std::int64_t>(job.WorkCountCur(), 0, maximum);
    const std::int64_t share = maximum > 0 ? done * (kJobSteps - kTransferSteps) / maximum : 0;
    if (job.Step() == TDownLoadStep::dUnZipFile)
        return kTransferSteps + share;
    return maximum > 0 ? done * kTransferSteps / maximum : 0;
}

// A bar whose range is 0..0 is widened to 0..1 first, so it shows full instead of Qt's busy
// indicator.
void FillBar(QProgressBar* bar) {
    if (!bar)
        return;
    if (bar->maximum() == 0)
        bar->setMaximum(1);
    bar->setValue(bar->maximum());
}

}  // namespace

// The timer is only configured here; OpenDown starts it and Close stops it.
TDownManager::TDownManager(QObject* parent) : QObject(parent) {
    timer_.setInterval(30);
    connect(&timer_, &QTimer::timeout, this, &TDownManager::Tick);
}

// The timer is stopped first so no Tick runs during teardown. The worker is then destroyed while
// shared_ and services_, which it was built from, still exist.
TDownManager::~TDownManager() {
    timer_.stop();
    worker_.reset();
}

// Only forwards to the worker: it neither joins it nor stops the timer, and it does nothing when
// no run is open.
void TDownManager::Stop() {
    if (worker_)
        worker_->Stop();
}

// Takes the most recently created control of each type in the form; a null form clears all four.
void TDownManager::FindControls(QWidget* form) {
    form_ = form;
    label_ = form ? LastCreated<TuInfLable>(*form) : nullptr;
    cur_bar_ = form ? LastCreated<TuCurProgressBar>(*form) : nullptr;
    all_bar_ = form ? LastCreated<TuAllProgressBar>(*form) : nullptr;
    tree_ = form ? LastCreated<TuTreeView>(*form) : nullptr;
}

// The controls are refreshed and the tree disabled even when a run is already open, but the early
// return means a second call never builds a second worker.
void TDownManager::OpenDown(QWidget* form, update::PipelineSettings settings, bool repair) {
    FindControls(form);
    if (tree_)
        tree_->setEnabled(false);
    if (worker_)
        return;
    // The state is set before the worker is built, so the worker starts from it.
    if (repair)
        shared_.state = PipelineState::kGetInfo;
    // Results are cleared only here, so the lists stay readable after RunClosed until the next run
    // opens.
    failures_.clear();
    refusals_.clear();
    refused_.clear();
    notes_.clear();
    shared_.plan_total = 0;
    // Holds true until Close copies the worker's own answer.
    version_checked_ = true;
    pictured_download_ = false;
    // A fresh rate keeps the speed and time-left figures from averaging across runs.
    rate_ = update::TransferRate();
    for (QProgressBar* bar : std::initializer_list<QProgressBar*>{cur_bar_, all_bar_}) {
        if (bar)
            bar->setValue(bar->minimum());  // a new run starts from empty bars
    }
    platform::HttpOptions options;
    options.proxy = proxy_;
    // With other mirrors to turn to, one that sends nothing is left after a few seconds rather
    // than the half minute a single server is given.
    if (!settings.mirrors.empty())
        options.stall_timeout = kMirrorStall;
    // The services are rebuilt for each run with the current proxy, so SetProxy reaches only later
    // runs. The shared limit_ pointer is what lets SetDownloadLimit reach transfers already
    // running.
    services_ = std::make_unique<platform::CurlPackageServices>(settings.naming.codepage,
                                                                options, limit_);
    // Built after services_ because it is handed *services_ and shared_.
    worker_ =
        std::make_unique<update::TDownLoads>(shared_, *services_, std::move(settings), repair);
    worker_->Start();
    // The timer starts after the worker, so the first tick already sees a running run.
    timer_.start();
}

void TDownManager::SetDownloadLimit(std::int32_t kilobytes_per_second) {
    // Converts KB/s to bytes per second, for example 100 to 102400. Widening before the multiply
    // keeps large values from overflowing int32, and 0 stays 0.
    limit_->Set(static_cast<std::int64_t>(kilobytes_per_second) * 1024);
}

QString TDownManager::WithNotice(const QString& text) const {
    // An empty notice returns the text unchanged; otherwise the notice follows the text after a
    // separator.
    return notice_.isEmpty() ? text : text + "；" + notice_;
}

void TDownManager::SetLabel(const QString& text, const QColor& colour) {
    // Stored even without a label, because the trace and ShowPlanBytes read it.
    shown_text_ = text;
    if (!label_)
        return;
    QPalette palette = label_->palette();
    palette.setColor(QPalette::WindowText, colour);
    label_->setPalette(palette);
    label_->setText(WithNotice(text));
}

void TDownManager::Tick() {
    const update::TDownLoadFile* job = shared_.current_job;  // one snapshot per tick
    const std::int32_t index = shared_.current_index;
    const PipelineState state = shared_.state;
    // The worker's status text is shown first; the download branch may replace it through SetLabel
    // on the same tick.
    shown_text_ = QString::fromStdString(shared_.StatusText());
    if (label_)
        label_->setText(WithNotice(shown_text_));
    // The trace key is the state number and, while downloading, "/index/jobstep" as well. State S
    // with job 2 in step K gives "S/2/K", so a change of job or step is logged at once.
    QString step = QString::number(static_cast<int>(state));
    if (state == PipelineState::kDownloading) {
        ShowDownloading(job, index);
        if (job)
            step += QString("/%1/%2").arg(index).arg(static_cast<int>(job->Step()));
    } else if (state == PipelineState::kFinishing && all_bar_) {
        // While finishing, the overall bar shows index whole jobs of 100 steps each.
        all_bar_->setValue(static_cast<int>(index * kJobSteps));
    } else if (state == PipelineState::kDone) {
        // FillBars moves the state to kClosed, so the next tick closes the run.
        FillBars();
    } else if (state == PipelineState::kClosed) {
        // Returns before the trace, because Close writes its own "closed" line.
        Close();
        return;
    }
    trace_.Observe(step, shown_text_, cur_bar_, all_bar_);
}

void TDownManager::ShowDownloading(const update::TDownLoadFile* job, std::int32_t index) {
    // A nonzero plan total marks a manifest update, whose bars count bytes instead of job steps.
    if (shared_.plan_total > 0) {
        ShowPlanBytes();
        return;
    }
    // With index 2 and the current job at 45, the overall value is 245 out of Count()*100.
    const std::int64_t overall = index * kJobSteps + (job ? JobSteps(*job) : 0);
    if (job && job->Step() == TDownLoadStep::dDownLoad) {
        rate_.Update(job->WorkCountCur(), job->WorkCountMax());
        SetLabel(QString::fromStdString(update::DownloadLine(
                     job->FileName(), job->WorkCountCur(), job->WorkCountMax(), rate_)),
                 kYellow);
        // Only one snapshot is taken per run, at the first byte received; OpenDown resets the
        // flag.
        if (!pictured_download_ && job->WorkCountCur() > 0) {
            pictured_download_ = true;
            Diagnostics::Instance().Snapshot(form_, "update");
        }
    } else if (job && job->Step() == TDownLoadStep::dUnZipFile) {
        SetLabel(QString::asprintf("正在解压缩 %s (%d/%d)", job->FileName().c_str(),
                                   static_cast<int>(job->WorkCountCur()),
                                   static_cast<int>(job->WorkCountMax())),
                 kLime);
    }
    if (job && cur_bar_)
        SetBar(cur_bar_, job->WorkCountCur(), job->WorkCountMax());
    if (all_bar_)
        SetBar(all_bar_, overall, (worker_ ? worker_->Count() : 0) * kJobSteps);
}

// A manifest update: the worker's text says what is planned until the first bytes arrive; then
// the line counts them, with speed and time left. The bars count its bytes.
void TDownManager::ShowPlanBytes() {
    const std::int64_t done = shared_.plan_done;
    const std::int64_t total = shared_.plan_total;
    // shown_text_ still holds the status text Tick just read, so the else branch only recolours
    // it.
    if (done > 0) {
        rate_.Update(done, total);
        SetLabel(QString::fromStdString(update::DownloadLine({}, done, total, rate_)), kYellow);
    } else {
        SetLabel(shown_text_, kYellow);
    }
    // The current bar counts the current file's bytes and the overall bar counts the whole plan's
    // bytes.
    if (cur_bar_)
        SetBar(cur_bar_, shared_.file_done, shared_.file_total);
    if (all_bar_)
        SetBar(all_bar_, shared_.plan_done, shared_.plan_total);
}

// Full bars say the run brought everything; after a failed job they stay where they were.
void TDownManager::FillBars() {
    // With no worker the bars are filled unconditionally.
    if (!worker_ || worker_->AllJobsFinished()) {
        FillBar(cur_bar_);
        FillBar(all_bar_);
    }
    // Set whether or not the bars were filled, so the next Tick closes the run.
    shared_.state = PipelineState::kClosed;
}

void TDownManager::Collect(const update::TDownLoadFile& job) {
    // Refused entries are gathered from every job, including finished ones.
    for (const std::string& entry : job.Refused()) {
        refused_ << QString::fromStdString(entry);
        Diagnostics::Instance().Event("refused entry: " + QString::fromStdString(entry));
    }
    // An unfinished job adds its refusal, if any, and its file name, and its failure text is
    // logged.
    if (job.Finish())
        return;
    if (!job.Refusal().empty())
        refusals_ << QString::fromStdString(job.Refusal());
    failures_ << QString::fromStdString(job.FileName());
    Diagnostics::Instance().Event("package unfinished: " + QString::fromStdString(job.Failure()));
}

void TDownManager::Close() {
    if (label_) {
        QPalette palette = label_->palette();
        palette.setColor(QPalette::WindowText, kLime);
        label_->setPalette(palette);
    }
    // Stopped first, so no further Tick arrives once this run is being closed.
    timer_.stop();
    // "closed" never equals a numeric step key, so this line is always written when tracing is
    // enabled.
    trace_.Observe("closed", shown_text_, cur_bar_, all_bar_);
    if (worker_) {
        // The worker is joined before its lists are read, so they are complete.
        worker_->Join();
        for (const std::string& line : worker_->Refusals())
            refusals_ << QString::fromStdString(line);
        for (const std::string& line : worker_->Notes())
            notes_ << QString::fromStdString(line);
        // Jobs are collected in index order, which is the order failures_ keeps.
        for (std::int32_t i = 0; i < worker_->Count(); ++i)
            Collect(worker_->Job(i));
        version_checked_ = worker_->VersionChecked();
        used_manifest_ = worker_->UsedManifest();
    }
    // The worker is reset before RunClosed, so Running() is already false in its handlers.
    worker_.reset();
    if (tree_)
        tree_->setEnabled(true);
    Diagnostics::Instance().Snapshot(form_, "updated");
    emit RunClosed();
}

}  // namespace launcher::ui
