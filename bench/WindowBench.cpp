// The desktop window during a long conversion: the longest time between two passes of its event loop (the
// window repaints and takes the Abort button only in those passes; the job runs on its own thread, so these
// passes only show what it reports), and how soon Abort ends the job. The
// project lists the generated 50 MB map twice, the second copy turned 180 degrees about z with texture lock
// and team-converted, as a level author's twin project would.
// With DUVRA_BENCH_GAPS set, every gap over 50 ms is printed with the status text shown after it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "Bars.h"
#include "MapGenerator.h"
#include "duvra/ui/ConversionController.h"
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

void BM_WindowConvert(benchmark::State& state) {
    EnsureApplication();
    TwinWindow twin;
    double longest = 0;
    Clock::time_point last;
    QTimer pass;  // a zero timer fires once in every pass of the event loop
    pass.setInterval(0);
    QObject::connect(&pass, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        const double gap = std::chrono::duration<double, std::milli>(now - last).count();
        if (gap > 50 && std::getenv("DUVRA_BENCH_GAPS")) std::fprintf(stderr, "gap %.0f ms before: %s\n", gap, twin.window.StatusText().c_str());
        longest = std::max(longest, gap);
        last = now;
    });
    for (auto _ : state) {
        last = Clock::now();
        pass.start();
        ConvertAndWait(twin.window);
        pass.stop();
    }
    if (twin.window.StatusText().rfind("Done...", 0) != 0) state.SkipWithError(twin.window.StatusText().c_str());
    state.counters["longest_gap_ms"] = longest;
}
BENCHMARK(BM_WindowConvert)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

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
    bench::AddBar({"Window: longest gap between event-loop passes during a convert (ms)",
                   {"BM_WindowConvert", "longest_gap_ms"}, {}, 50, Bar::AtMost}),
    bench::AddBar({"Window: Abort to job ended (ms)", {"BM_WindowAbort", "abort_latency_ms"}, {}, 100, Bar::AtMost}),
};

}  // namespace
