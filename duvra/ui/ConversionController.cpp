#include "duvra/ui/ConversionController.h"

#include <QPushButton>
#include <QTimer>

#include <deque>
#include <utility>
#include <optional>

#include "duvra/jobs/ConversionJob.h"
#include "duvra/system/FreedMemory.h"
#include "duvra/messages/ProgramMessages.h"
#include "duvra/text/TextEncoding.h"
#include "duvra/plan/MergeWarnings.h"
#include "duvra/ui/ConversionReport.h"
#include "duvra/ui/Dialogs.h"
#include "duvra/ui/MainWindow.h"
#include "duvra/ui/ValueLabel.h"
#include "velkor/io/MapFile.h"

namespace duvra::ui {

namespace msg = messages;

namespace {
// Pixels across the merged plan of the report window: sharp on a large screen, drawn in well under a second.
constexpr int kMergedPlanWidth = 1200;
}  // namespace

// Hands the job's reports, made on the worker thread, to the window's thread in the order they were made. The
// worker never waits for the window: it queues the reports, and one queued call drains them on the window's
// thread. Status and percentage reports in a row only set what the window shows, so each drain shows the
// latest of them, however many the job made since the last one; every other report is delivered one by one.
class ConversionController::Relay final : public JobObserver {
public:
    explicit Relay(ConversionController& controller) : controller_(controller) {}

    void StatusChanged(const std::string& text) override {
        if (auto* also = controller_.workerObserver_) also->StatusChanged(text);
        // The merge and the drawing of its plan for the report share the merge's step on the bar.
        merging_ = text == kMergingStatus;
        Show([&text](Display& shown) { shown.status = text; });
    }
    void PercentChanged(int percent) override {
        if (auto* also = controller_.workerObserver_) also->PercentChanged(percent);
        if (merging_) percent = percent * kMergeShare / 100;
        Show([percent](Display& shown) { shown.percent = percent; });
    }
    void EntryStarted(int entry) override {
        if (auto* also = controller_.workerObserver_) also->EntryStarted(entry);
        Post([entry](ConversionController& c) { c.EntryStarted(entry); });
    }
    void Warning(const std::string& text) override {
        if (auto* also = controller_.workerObserver_) also->Warning(text);
        Post([text](ConversionController& c) { c.Warning(text); });
    }
    void Merged(const velkor::MergeResult& result) override {
        if (auto* also = controller_.workerObserver_) also->Merged(result);
        // Drawn here while the merged map is at hand; the report window only shows the picture. A large level
        // takes a while: the bar moves on from the merge's share, and Abort is heard.
        const bool merging = merging_.exchange(false);
        auto control = std::make_shared<velkor::OperationControl>([this, merging](std::uint8_t percent) {
            if (merging) Show([percent](Display& shown) { shown.percent = kMergeShare + percent * (100 - kMergeShare) / 100; });
        });
        {
            const std::lock_guard lock(mutex_);
            drawing_ = control;
        }
        if (controller_.abortRequested_) control->Cancel();
        auto drawn = std::make_shared<plan::MergedPlan>(plan::DrawMergedPlan(result, kMergedPlanWidth, control));
        {
            const std::lock_guard lock(mutex_);
            drawing_.reset();
        }
        Post([drawn](ConversionController& c) { c.mergedPlan_ = drawn; });
    }

    // From the window's thread: stops the drawing of the merged plan, if one runs.
    void CancelDrawing() {
        const std::lock_guard lock(mutex_);
        if (drawing_) drawing_->Cancel();
    }
    void Finished(const JobOutcome& outcome) override {
        if (auto* also = controller_.workerObserver_) also->Finished(outcome);
        // The report's text is made here, off the window's thread: a large merge reports thousands of lines.
        Post([result = outcome.Result, report = QString::fromStdString(outcome.Report.Text()),
              reason = outcome.Reason](ConversionController& c) { c.ConversionFinished(result, report, reason); });
    }

    // Queues a call for the window's thread, after everything queued before it.
    void Post(std::function<void(ConversionController&)> call) {
        const std::lock_guard lock(mutex_);
        queue_.push_back(Item{{}, std::move(call)});
        RequestDrain();
    }

private:
    struct Display {
        std::optional<std::string> status;
        std::optional<int> percent;
    };
    struct Item {
        Display display;
        std::function<void(ConversionController&)> call;  // empty for a display item
    };

    template <typename Update>
    void Show(Update update) {
        const std::lock_guard lock(mutex_);
        if (queue_.empty() || queue_.back().call) queue_.push_back(Item{});
        update(queue_.back().display);
        RequestDrain();
    }

    void RequestDrain() {
        if (drainRequested_) return;
        drainRequested_ = true;
        QMetaObject::invokeMethod(&controller_, "DrainReports", Qt::QueuedConnection);
    }

public:
    // One item at a time: a call that opens a modal box (its own event loop) leaves the rest to the drain that
    // the next report requests meanwhile, in the same order.
    void Drain() {
        {
            const std::lock_guard lock(mutex_);
            drainRequested_ = false;
        }
        for (;;) {
            Item item;
            {
                const std::lock_guard lock(mutex_);
                if (queue_.empty()) return;
                item = std::move(queue_.front());
                queue_.pop_front();
            }
            if (item.call) {
                item.call(controller_);
                continue;
            }
            if (item.display.status) controller_.StatusChanged(*item.display.status);
            if (item.display.percent) controller_.PercentChanged(*item.display.percent);
        }
    }

private:
    // The job's step that merges; its percentages fill the bar up to kMergeShare, the plan's drawing the rest.
    static constexpr const char* kMergingStatus = "Merging mapfiles...";
    static constexpr int kMergeShare = 50;

    ConversionController& controller_;
    std::mutex mutex_;
    std::deque<Item> queue_;
    bool drainRequested_ = false;
    std::atomic<bool> merging_{false};
    std::shared_ptr<velkor::OperationControl> drawing_;  // the merged plan's, while it is drawn
};

void ConversionController::DrainReports() { relay_->Drain(); }

ConversionController::ConversionController(MainWindow& window)
    : QObject(&window), window_(window), relay_(std::make_unique<Relay>(*this)) {
    setObjectName(QStringLiteral("conversionController"));
}

ConversionController::~ConversionController() {
    Abort();
    if (worker_.joinable()) worker_.join();
}

bool ConversionController::WaitForWorker(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return workerEnded_.wait_for(lock, limit, [this] { return workerDone_; });
}

void ConversionController::RunOnWorker(std::function<void()> work) {
    // The last worker has ended its work, or is about to.
    if (worker_.joinable()) worker_.join();
    {
        const std::lock_guard lock(mutex_);
        workerDone_ = false;
    }
    workerJoined_ = false;
    worker_ = std::thread([this, work = std::move(work)] {
        work();
        {
            const std::lock_guard lock(mutex_);
            workerDone_ = true;
        }
        workerEnded_.notify_all();
        relay_->Post([](ConversionController& c) { c.WorkEnded(); });
    });
}

void ConversionController::StartConversion() {
    if (running_) return;
    DuvraFile& project = window_.Project();
    switch (CheckPreconditions(project)) {
        case Precondition::NothingToDo:
            msg::MsgBox(window_, "Nothing to do...", {MessageButtons::Ok, MessageIcon::Information});
            return;
        case Precondition::NoTarget:
            msg::MsgBox(window_, "Invalid or no target mapfile specified...", {MessageButtons::Ok, MessageIcon::Information});
            return;
        case Precondition::TargetExists:
            if (msg::ShowMessage(window_, msg::msgOverwrite, {MessageButtons::YesNo, MessageIcon::Warning},
                                 {project.TargetMapFile()}) == MessageAnswer::No)
                return;
            break;
        case Precondition::Ready: break;
    }
    // The worker owns the job it runs; the controller keeps a share only to pass Abort on.
    auto job = std::make_shared<ConversionJob>(*relay_, window_.LogPath, window_.ProgramFolder());
    job->ExtendedReading(!window_.ClassicOnly());
    // The job works on a copy: the project stays the window's.
    const ConversionRequest request = ConversionRequest::Of(project);
    warnings_.clear();
    mergedPlan_.reset();
    abortRequested_ = false;
    running_ = true;
    converting_ = true;
    window_.SetBusy(true);
    // Commands handed over while the job runs have no effect.
    window_.Commands().Detach();
    {
        const std::lock_guard lock(mutex_);
        job_ = job;
    }
    RunOnWorker([this, job, request]() mutable {
        job->Run(request);
        {
            const std::lock_guard lock(mutex_);
            if (job_ == job) job_.reset();
        }
        // The job's maps go here, not on the window's thread.
        job.reset();
        ReturnFreedMemory();
    });
}

void ConversionController::Abort() {
    abortRequested_ = true;
    relay_->CancelDrawing();
    const std::lock_guard lock(mutex_);
    if (job_) job_->Abort();
    if (propertiesMap_) propertiesMap_->Abort();
}

void ConversionController::StatusChanged(const std::string& text) { window_.ShowStatusText(text); }

void ConversionController::PercentChanged(int percent) { window_.ShowPercent(percent); }

void ConversionController::EntryStarted(int entry) { window_.FileList().SelectRow(entry); }

void ConversionController::Warning(const std::string& text) { warnings_.append(textencoding::ToQString(text)); }

void ConversionController::ConversionFinished(JobResult result, const QString& report, const std::string& reason) {
    // Shown once the worker has ended: until then the window stays busy, so nothing can start in between.
    if (result != JobResult::Completed) {
        // Stopped by Abort, the status bar says so; a failure is said as plainly as a success.
        if (result == JobResult::Aborted && !abortRequested_) {
            outcome_ = [this, reason] {
                window_.BringToFront();
                msg::MsgBox(window_,
                            "Conversion failed: " + (reason.empty() ? std::string("Unknown error") : reason),
                            {MessageButtons::Ok, MessageIcon::Warning});
                window_.FocusConvert();
            };
        }
        return;
    }
    outcome_ = [this, report] {
        window_.BringToFront();
        msg::MsgBox(window_, "Conversion complete", {MessageButtons::Ok, MessageIcon::Information});
        window_.FocusConvert();
        // In a pass of its own: a report window of thousands of lines takes a while to build.
        reportPending_ = true;
        QTimer::singleShot(0, this, [this, report] {
            ShowConversionReport(report);
            reportPending_ = false;
            if (workerJoined_) emit Finished();
        });
    };
}

void ConversionController::ShowConversionReport(const QString& report) {
    QString text = report;
    for (auto warning = warnings_.crbegin(); warning != warnings_.crend(); ++warning)
        text.prepend(QStringLiteral("Warning: ") + *warning + QLatin1Char('\n'));
    if (text.isEmpty()) return;
    // One report window at a time: the latest conversion's replaces an earlier one still open.
    if (auto* old = window_.findChild<ConversionReport*>(QStringLiteral("conversionReport"),
                                                         Qt::FindDirectChildrenOnly))
        old->close();
    auto* shown = new ConversionReport(text, mergedPlan_.get(), &window_);
    shown->setAttribute(Qt::WA_DeleteOnClose);
    shown->show();
}

void ConversionController::ShowMapProperties() {
    auto entry = window_.FileList().SelectedFile();
    if (running_ || !entry) return;
    auto map = std::make_shared<velkor::MapFile>();
    map->ExtendedReading(!window_.ClassicOnly());
    map->FileLoading = [this](std::uint8_t percent, std::int32_t, std::int32_t, std::int32_t, bool& abort) {
        relay_->PercentChanged(percent);
        abort = abortRequested_;
    };
    abortRequested_ = false;
    running_ = true;
    window_.SetBusy(true);
    {
        const std::lock_guard lock(mutex_);
        propertiesMap_ = map;
    }
    RunOnWorker([this, map, path = entry->Filename()] {
        bool loaded = true;
        try {
            map->LoadFile(path);
        } catch (const std::exception&) {
            loaded = false;
        }
        relay_->Post([path, loaded](ConversionController& c) { c.PropertiesLoaded(path, loaded); });
    });
}

void ConversionController::PropertiesLoaded(const std::string& path, bool loaded) {
    outcome_ = [this, path, loaded] {
        std::shared_ptr<velkor::MapFile> map;
        {
            const std::lock_guard lock(mutex_);
            map = std::move(propertiesMap_);
        }
        window_.ShowPercent(-1);
        // Abort pressed before the window heard of the end counts, even when the load got there first.
        if (!loaded || abortRequested_) {
            window_.ShowStatusText("Aborted...");
            map.reset();
            ReturnFreedMemory();
            return;
        }
        MapPropertiesDialog dialog(&window_);
        dialog.ShowProperties(*map);
        // A file without a single line leaves the map without a name; the dialog still says which file it is.
        if (dialog.filenameValue->text().isEmpty()) dialog.filenameValue->setText(textencoding::ToQString(path));
        window_.Ask().RunDialog(dialog);
        map.reset();
        ReturnFreedMemory();
    };
}

void ConversionController::WorkEnded() {
    if (worker_.joinable()) worker_.join();
    workerJoined_ = true;
    // The busy state ends with the worker, never before: a start in between would find it still running.
    running_ = false;
    window_.SetBusy(false);
    if (std::exchange(converting_, false)) window_.Commands().Attach();
    if (auto outcome = std::exchange(outcome_, nullptr)) outcome();
    if (!reportPending_) emit Finished();
}

}  // namespace duvra::ui
