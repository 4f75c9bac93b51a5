// The desktop window during a long conversion: the longest time its event loop leaves a probe every 10 ms waiting
// (the window repaints and takes the Abort button only between its passes; the job runs on its own thread, so
// these passes only show what it reports), and how soon Abort ends the job. The
// project lists the generated 50 MB map twice, the second copy turned 180 degrees about z with texture lock
// and team-converted, as a level author's twin project would.
// The same with the plan pane showing "All entries" (its pictures are drawn off the window's thread), and the time
// from one key typed into Degrees to the plan's new picture on screen.
// With DUVRA_BENCH_GAPS set, every gap over 50 ms is printed with the status text shown after it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QTimer>
#include <QToolButton>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "Bars.h"
#include "MapGenerator.h"
#include "duvra/ui/ConversionController.h"
#include "duvra/ui/EntryOptions.h"
#include "duvra/ui/PlanPane.h"
#include "duvra/ui/ProgramFolder.h"
#include "duvra/ui/MainWindow.h"

namespace {

constexpr std::size_t kMB = 1024 * 1024;
using Clock = std::chrono::steady_clock;

// Left alive to the end of the process: destroyed among the static objects, after Qt's own are gone, the
// application would crash the benchmark at its exit.
void EnsureApplication() {
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "duvra_window_bench";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    (void)app;
}

// Answers every question with its first button: overwrite the target, OK to "Conversion complete".
class YesPrompts final : public duvra::ui::Prompts {
public:
    duvra::MessageAnswer ShowMessageBox(const std::string&, duvra::MessageStyle style, const std::string&) override {
        return style.buttons == duvra::MessageButtons::YesNo ? duvra::MessageAnswer::Yes : duvra::MessageAnswer::Ok;
    }
    std::optional<std::string> OpenFileName(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> SaveFileName(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
};

// Clicks Convert and runs the window's events until the job has ended and its outcome is shown.
void ConvertAndWait(duvra::ui::MainWindow& window) {
    QEventLoop loop;
    QObject::connect(&window.Conversion(), &duvra::ui::ConversionController::Finished, &loop, &QEventLoop::quit);
    window.findChild<QPushButton*>(QStringLiteral("convertButton"))->click();
    if (window.Conversion().Running()) loop.exec();
}

struct TwinWindow {
    QTemporaryDir folder;
    duvra::ui::MainWindow window;

    TwinWindow()
        : window(std::make_shared<duvra::MemorySettingsStore>(), std::make_shared<YesPrompts>(),
                 (PrepareFolder(folder), folder.path().toStdString())) {
        const std::string map = bench::GeneratedMap(50 * kMB);
        window.Load();
        window.FileList().Add(map);
        window.FileList().Add(map);
        auto turned = window.Project().Files()->Item(2);
        turned->RotateMap(true);
        turned->RotateAxis(2);
        turned->RotateDegrees(180);
        turned->RotateLockTextures(true);
        turned->SwapTextures(true);
        turned->AdjustTeamItems(true);
        turned->AdjustSpawnFlags(true);
        turned->AdjustRedBlueLighting(true);
        turned->AdjustRedBlueMessage(true);
        window.findChild<QLineEdit*>(QStringLiteral("targetMapEdit"))
            ->setText(folder.path() + QStringLiteral("/merged.map"));
        window.show();
        QApplication::processEvents();
    }
    static void PrepareFolder(const QTemporaryDir& dir) { duvra::ui::PrepareProgramFolder(dir.path().toStdString()); }
};

// The longest time the window's event loop leaves a probe waiting while it runs: a timer asks every 10 ms, as a
// screen reader or a test driving the window would, and each interval between two of its calls counts whole
// (an upper bound of the longest pass). A probe at every pass would keep a core busy with itself, which the
// window's own threads then lack.
class LoopGaps {
public:
    explicit LoopGaps(const duvra::ui::MainWindow& window) {
        pass_.setInterval(10);
        pass_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&pass_, &QTimer::timeout, [this, &window] {
            const auto now = Clock::now();
            const double gap = std::chrono::duration<double, std::milli>(now - last_).count();
            if (gap > 50 && std::getenv("DUVRA_BENCH_GAPS"))
                std::fprintf(stderr, "gap %.0f ms before: %s\n", gap, window.StatusText().c_str());
            longest_ = std::max(longest_, gap);
            last_ = now;
        });
    }
    void Start() {
        last_ = Clock::now();
        pass_.start();
    }
    void Stop() { pass_.stop(); }
    double Longest() const { return longest_; }

private:
    QTimer pass_;
    Clock::time_point last_;
    double longest_ = 0;
};

// A key typed as the user types it: pressed and released on the focused box.
void Type(QWidget* box, Qt::Key key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(box, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(box, &release);
}

// Runs the window's events until the plan pane has read its maps and shows the picture of the latest change.
void WaitForPlan(duvra::ui::PlanPane& pane) {
    while (pane.Loading() || pane.Drawing()) {
        QEventLoop loop;
        QObject::connect(&pane, &duvra::ui::PlanPane::LoadFinished, &loop, &QEventLoop::quit);
        QObject::connect(pane.planView, &duvra::ui::PlanView::PictureShown, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

void BM_WindowConvert(benchmark::State& state) {
    EnsureApplication();
    TwinWindow twin;
    LoopGaps gaps(twin.window);
    for (auto _ : state) {
        gaps.Start();
        ConvertAndWait(twin.window);
        gaps.Stop();
    }
    if (twin.window.StatusText().rfind("Done...", 0) != 0) state.SkipWithError(twin.window.StatusText().c_str());
    state.counters["longest_gap_ms"] = gaps.Longest();
}
BENCHMARK(BM_WindowConvert)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The plan pane widened beside the option pages and showing every entry merged, its picture drawn.
void ShowAllEntries(TwinWindow& twin) {
    twin.window.resize(1100, 660);
    twin.window.Plan().mergedButton->click();
    WaitForPlan(twin.window.Plan());
}

// The same conversion with the plan pane showing every entry: from Convert until the pane shows the maps again
// after "Done".
void BM_WindowConvertWithPlan(benchmark::State& state) {
    EnsureApplication();
    TwinWindow twin;
    ShowAllEntries(twin);
    LoopGaps gaps(twin.window);
    for (auto _ : state) {
        gaps.Start();
        ConvertAndWait(twin.window);
        WaitForPlan(twin.window.Plan());
        gaps.Stop();
    }
    if (twin.window.StatusText().rfind("Done...", 0) != 0) state.SkipWithError(twin.window.StatusText().c_str());
    state.counters["longest_gap_ms"] = gaps.Longest();
}
BENCHMARK(BM_WindowConvertWithPlan)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// One key typed into Degrees with the 50 MB map's entry selected and every entry shown: the time until the
// plan's new picture is on screen, and the longest pass of the window's event loop meanwhile.
void BM_PlanKeystroke(benchmark::State& state) {
    EnsureApplication();
    TwinWindow twin;
    ShowAllEntries(twin);
    // The turned copy's entry, its Degrees at 18.
    twin.window.FileList().SelectRow(2);
    twin.window.SelectionChanged();
    QLineEdit* degrees = twin.window.findChild<QLineEdit*>(QStringLiteral("rotateDegreesEdit"));
    degrees->setFocus();
    degrees->end(false);
    Type(degrees, Qt::Key_Backspace, QString());
    WaitForPlan(twin.window.Plan());
    LoopGaps gaps(twin.window);
    double longest = 0;
    int typed = 0;
    for (auto _ : state) {
        // 180, 18, 180, ...: a key added, then taken away.
        const auto start = Clock::now();
        gaps.Start();
        if (typed++ % 2 == 0)
            Type(degrees, Qt::Key_0, QStringLiteral("0"));
        else
            Type(degrees, Qt::Key_Backspace, QString());
        WaitForPlan(twin.window.Plan());
        gaps.Stop();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    if (degrees->text() != QStringLiteral("18") && degrees->text() != QStringLiteral("180"))
        state.SkipWithError(("Degrees reads " + degrees->text()).toStdString().c_str());
    state.counters["key_to_picture_ms"] = longest;
    if (const char* picture = std::getenv("DUVRA_BENCH_PICTURE")) twin.window.grab().save(QString::fromLocal8Bit(picture));
    state.counters["longest_gap_ms"] = gaps.Longest();
}
BENCHMARK(BM_PlanKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// Abort pressed half a second into the job (while the first map loads): the time until the job has ended.
void BM_WindowAbort(benchmark::State& state) {
    EnsureApplication();
    TwinWindow twin;
    double latency = 0;
    for (auto _ : state) {
        Clock::time_point pressed;
        QTimer::singleShot(500, &twin.window, [&] {
            pressed = Clock::now();
            twin.window.findChild<QPushButton*>(QStringLiteral("abortButton"))->click();
        });
        ConvertAndWait(twin.window);
        latency = std::max(latency, std::chrono::duration<double, std::milli>(Clock::now() - pressed).count());
    }
    if (twin.window.StatusText().rfind("Aborted...", 0) != 0) state.SkipWithError(twin.window.StatusText().c_str());
    state.counters["abort_latency_ms"] = latency;
}
BENCHMARK(BM_WindowAbort)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

using bench::Bar;
const bool kBars[] = {
    bench::AddBar({"Window: longest wait of a probe every 10 ms during a convert (ms)",
                   {"BM_WindowConvert", "longest_gap_ms"}, {}, 50, Bar::AtMost}),
    bench::AddBar({"Window: Abort to job ended (ms)", {"BM_WindowAbort", "abort_latency_ms"}, {}, 100, Bar::AtMost}),
    bench::AddBar({"Window with the plan of all entries: longest wait of a probe every 10 ms during a convert (ms)",
                   {"BM_WindowConvertWithPlan", "longest_gap_ms"}, {}, 50, Bar::AtMost}),
    bench::AddBar({"Plan of all entries: one key in Degrees to the new picture, 50 MB map (ms)",
                   {"BM_PlanKeystroke", "key_to_picture_ms"}, {}, 50, Bar::AtMost}),
};

}  // namespace
