// Runs the window's long work off the window's thread: a conversion of the project, and the map load behind
// the Properties command. The window's thread asks the questions before the work starts, then only shows
// what the work reports (delivered to it in order) and takes Abort; the window stays responsive throughout,
// also while one of its message boxes is open.
#pragma once

#include <QObject>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "duvra/jobs/JobObserver.h"

namespace duvra {
class ConversionJob;
}
namespace velkor {
class MapFile;
}

namespace duvra::plan {
struct MergedPlan;
}

namespace duvra::ui {

class MainWindow;

class ConversionController : public QObject {
    Q_OBJECT
public:
    explicit ConversionController(MainWindow& window);
    // Aborts what still runs and waits for it.
    ~ConversionController() override;

    // Convert: asks what must be asked (nothing to do, no target, overwrite the target?), then converts the
    // project as it is now on a worker thread. Does nothing while work runs.
    void StartConversion();
    // Properties: loads the selected entry's map on a worker thread; its dialog shows when the load ends.
    void ShowMapProperties();
    // Abort: the running work stops at its next check point.
    void Abort();
    bool Running() const noexcept { return running_; }
    // Waits until the worker has ended its work (true), at most limit; the window's thread may be blocked
    // meanwhile (a message box open), since the worker never waits for it.
    bool WaitForWorker(std::chrono::milliseconds limit);

    // Another observer that hears the job's reports on the worker thread as they are made, before the window
    // does (a trace, a test that holds the job at a step). Set it while nothing runs; null for none.
    void ObserveOnWorker(JobObserver* observer) noexcept { workerObserver_ = observer; }

    // After "Conversion complete": what the merge did (the text of its report), headed by the job's warnings.
    virtual void ShowConversionReport(const QString& report);

signals:
    // The work has ended, its thread too, and the window has shown its outcome.
    void Finished();

private:
    class Relay;

    // Called by name from the worker's reports: a queued functor would carry data past what the thread
    // sanitizer sees ordered.
    Q_INVOKABLE void DrainReports();

    // Runs work on the worker thread; ended runs on the window's thread after it.
    void RunOnWorker(std::function<void()> work);
    // The window's reactions to the job's reports.
    void StatusChanged(const std::string& text);
    void PercentChanged(int percent);
    void EntryStarted(int entry);
    void Warning(const std::string& text);
    void ConversionFinished(JobResult result, const QString& report, const std::string& reason);
    void PropertiesLoaded(const std::string& path, bool loaded);
    void WorkEnded();

    MainWindow& window_;
    std::unique_ptr<Relay> relay_;
    JobObserver* workerObserver_ = nullptr;
    std::thread worker_;
    std::mutex mutex_;  // guards job_, propertiesMap_ and workerDone_
    std::condition_variable workerEnded_;
    bool workerDone_ = true;
    std::shared_ptr<ConversionJob> job_;  // the running job, for Abort; its worker owns it
    std::shared_ptr<velkor::MapFile> propertiesMap_;  // the map loading for the properties dialog
    std::atomic<bool> abortRequested_{false};
    bool running_ = false;     // from the start until the worker has ended
    bool converting_ = false;  // what runs is a conversion (not a properties load)
    // What the window shows once the worker has ended: the conversion's or the load's outcome.
    std::function<void()> outcome_;
    bool workerJoined_ = true;
    bool reportPending_ = false;  // a completed conversion's report window is still to be shown
    QStringList warnings_;  // of the job running or last run
    std::shared_ptr<const plan::MergedPlan> mergedPlan_;  // of the last merge, for its report window
};

}  // namespace duvra::ui
