#include "duvra/ui/ConversionController.h"

#include <QPushButton>

#include "duvra/jobs/ConversionJob.h"
#include "duvra/jobs/FreedMemory.h"
#include "duvra/jobs/ProgramMessages.h"
#include "duvra/jobs/TextEncoding.h"
#include "duvra/ui/ConversionReport.h"
#include "duvra/ui/Dialogs.h"
#include "duvra/ui/MainWindow.h"
#include "duvra/ui/ValueLabel.h"
#include "velkor/io/MapFile.h"

namespace duvra::ui {

namespace msg = messages;

// Hands the job's reports, made on the worker thread, to the window's thread in the order they were made:
// queued calls to one receiver run in the order they were posted. The worker never waits for the window.
class ConversionController::Relay final : public JobObserver {
public:
    explicit Relay(ConversionController& controller) : controller_(controller) {}

    void StatusChanged(const std::string& text) override {
        if (auto* also = controller_.workerObserver_) also->StatusChanged(text);
        Post([text](ConversionController& c) { c.StatusChanged(text); });
    }
    void PercentChanged(int percent) override {
        if (auto* also = controller_.workerObserver_) also->PercentChanged(percent);
        Post([percent](ConversionController& c) { c.PercentChanged(percent); });
    }
    void EntryStarted(int entry) override {
        if (auto* also = controller_.workerObserver_) also->EntryStarted(entry);
        Post([entry](ConversionController& c) { c.EntryStarted(entry); });
    }
    void Warning(const std::string& text) override {
        if (auto* also = controller_.workerObserver_) also->Warning(text);
        Post([text](ConversionController& c) { c.Warning(text); });
    }
    void Finished(const JobOutcome& outcome) override {
        if (auto* also = controller_.workerObserver_) also->Finished(outcome);
        Post([outcome](ConversionController& c) { c.ConversionFinished(outcome); });
    }

    template <typename Call>
    void Post(Call call) {
        QMetaObject::invokeMethod(
            &controller_, [call = std::move(call), &c = controller_] { call(c); }, Qt::QueuedConnection);
    }

private:
    ConversionController& controller_;
};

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
            msg::MsgBox(window_, "Nothing to do...", MsgBoxStyle::vbInformation);
            return;
        case Precondition::NoTarget:
            msg::MsgBox(window_, "Invalid or no target mapfile specified...", MsgBoxStyle::vbInformation);
            return;
        case Precondition::TargetExists:
            if (msg::ShowMessage(window_, msg::msgOverwrite, MsgBoxStyle::vbYesNo | MsgBoxStyle::vbExclamation,
                                 {project.TargetMapFile()}) == MsgBoxResult::vbNo)
                return;
            break;
        case Precondition::Ready: break;
    }
    auto job = std::make_unique<ConversionJob>(*relay_, window_.LogPath, window_.ProgramFolder());
    job->ExtendedReading(!window_.ClassicOnly());
    // The job works on a copy: the project stays the window's.
    const ConversionRequest request = ConversionRequest::Of(project);
    warnings_.clear();
    running_ = true;
    window_.SetBusy(true);
    // Commands handed over while the job runs have no effect.
    window_.Commands().Detach();
    {
        const std::lock_guard lock(mutex_);
        job_ = std::move(job);
    }
    RunOnWorker([this, request] {
        job_->Run(request);
        std::unique_ptr<ConversionJob> ended;
        {
            const std::lock_guard lock(mutex_);
            ended = std::move(job_);
        }
        // The job's maps go here, not on the window's thread.
        ended.reset();
        ReturnFreedMemory();
    });
}

void ConversionController::Abort() {
    abortRequested_ = true;
    const std::lock_guard lock(mutex_);
    if (job_) job_->Abort();
    if (propertiesMap_) propertiesMap_->Abort();
}

void ConversionController::StatusChanged(const std::string& text) { window_.ShowStatusText(text); }

void ConversionController::PercentChanged(int percent) { window_.ShowPercent(percent); }

void ConversionController::EntryStarted(int entry) { window_.FileList().SelectRow(entry); }

void ConversionController::Warning(const std::string& text) { warnings_.append(textencoding::ToQString(text)); }

void ConversionController::ConversionFinished(const JobOutcome& outcome) {
    running_ = false;
    window_.SetBusy(false);
    window_.Commands().Attach();
    if (outcome.Result == JobResult::Completed) {
        window_.BringToFront();
        msg::MsgBox(window_, "Conversion complete", MsgBoxStyle::vbInformation);
        window_.convertButton->setFocus();
        ShowConversionReport(outcome);
    }
}

void ConversionController::ShowConversionReport(const JobOutcome& outcome) {
    QString text = QString::fromStdString(outcome.Report.Text());  // UTF-8
    for (auto warning = warnings_.crbegin(); warning != warnings_.crend(); ++warning)
        text.prepend(QStringLiteral("Warning: ") + *warning + QLatin1Char('\n'));
    if (text.isEmpty()) return;
    // One report window at a time: the latest conversion's replaces an earlier one still open.
    if (auto* old = window_.findChild<ConversionReport*>(QStringLiteral("conversionReport"),
                                                         Qt::FindDirectChildrenOnly))
        old->close();
    auto* report = new ConversionReport(text, &window_);
    report->setAttribute(Qt::WA_DeleteOnClose);
    report->show();
}

void ConversionController::ShowMapProperties() {
    auto entry = window_.FileList().SelectedFile();
    if (running_ || !entry) return;
    auto map = std::make_shared<velkor::MapFile>();
    map->ExtendedReading(!window_.ClassicOnly());
    map->FileLoading = [this](std::uint8_t percent, std::int32_t, std::int32_t, std::int32_t, bool& abort) {
        relay_->Post([percent](ConversionController& c) { c.PercentChanged(percent); });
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
    std::shared_ptr<velkor::MapFile> map;
    {
        const std::lock_guard lock(mutex_);
        map = std::move(propertiesMap_);
    }
    running_ = false;
    window_.SetBusy(false);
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
}

void ConversionController::WorkEnded() {
    if (worker_.joinable()) worker_.join();
    emit Finished();
}

}  // namespace duvra::ui
