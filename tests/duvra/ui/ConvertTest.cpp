#include <atomic>
#include <thread>
#include <chrono>
#include <filesystem>
#include <future>

#include <QTimer>

#include "duvra/ui/ConversionReport.h"
#include "UiTestSupport.h"
#include "velkor/io/MapFile.h"

using namespace duvra;
using uitest::Window;

namespace {

std::string Example(const char* name) { return std::string(EXAMPLES_DIR) + "/" + name; }

// Holds the job on its own thread when it reports its first "Loading" step, until the test lets it go on:
// the test then acts while the job is known to be running.
class HoldAtFirstLoad final : public JobObserver {
public:
    // Waits on the window's thread until the job is held; false when it never got there.
    bool WaitUntilHeld() { return reached_.get_future().wait_for(std::chrono::minutes(5)) == std::future_status::ready; }
    void Release() {
        if (!releasedOnce_) release_.set_value();
        releasedOnce_ = true;
    }
    // A test that stopped early lets the job go on.
    ~HoldAtFirstLoad() override { Release(); }

    void StatusChanged(const std::string& text) override {
        if (held_ || text.rfind("Loading ", 0) != 0) return;
        held_ = true;
        reached_.set_value();
        released_.wait();
    }
    void PercentChanged(int) override {}
    void EntryStarted(int) override {}
    void Warning(const std::string&) override {}
    void Finished(const JobOutcome&) override {}

private:
    bool held_ = false;
    bool releasedOnce_ = false;
    std::promise<void> reached_;
    std::promise<void> release_;
    std::shared_future<void> released_ = release_.get_future().share();
};

}  // namespace

TEST(Convert, TheExampleThroughTheWindow) {
    Window t;
    ASSERT_TRUE(t.w->Projects().Open(Example("ctf_twin.dvr")));
    const std::string target = (t.dir.path() / "twin.map").string();
    t.Find<QLineEdit>("targetMapEdit")->setText(QString::fromStdString(target));
    t.w->show();
    std::vector<int> selectedDuringJob;
    std::vector<bool> busyDuringMessages;
    t.prompts->onMessage = [&] {
        selectedDuringJob.push_back(t.w->FileList().SelectedIndex());
        busyDuringMessages.push_back(t.w->IsBusy());
    };
    t.Find<QPushButton>("convertButton")->click();
    uitest::WaitForWork(*t.w);

    ASSERT_EQ(t.prompts->Texts(), std::vector<std::string>{"Conversion complete"});
    EXPECT_EQ(busyDuringMessages, std::vector<bool>{false});
    EXPECT_EQ(selectedDuringJob, std::vector<int>{2});  // the selection followed the entries to the last one
    EXPECT_EQ(t.w->StatusText().rfind("Done... (time elapsed: ", 0), 0u) << t.w->StatusText();
    EXPECT_EQ(t.Find<duvra::ui::ValueLabel>("percentLabel")->text(), QString());
    EXPECT_FALSE(t.w->IsBusy());
    EXPECT_TRUE(t.Find<QPushButton>("convertButton")->isEnabled());
    EXPECT_FALSE(t.Find<QPushButton>("abortButton")->isEnabled());
    EXPECT_EQ(t.Caption().rfind("Duvra ::: [", 0), 0u);

    auto merged = velkor::CreateMapFile();
    merged->LoadFile(target);
    auto half = velkor::CreateMapFile();
    half->LoadFile(Example("ctf_half.map"));
    EXPECT_EQ(merged->TotalBrushCount(), 2 * half->TotalBrushCount());
    const std::string log = testsupport::ReadFile(t.folder + "/html/conversionlog.html");
    EXPECT_NE(log.find("Duvra ::: - Conversion log"), std::string::npos);
    // The degree sign of the rotation's status line as one UTF-8 character, as the command line writes it.
    EXPECT_NE(log.find("Performing map-rotation (180\xC2\xB0 around Z-axis"), std::string::npos);
    EXPECT_EQ(log.find("\xEF\xBF\xBD"), std::string::npos);
    EXPECT_NE(log.find("</html>"), std::string::npos);
    EXPECT_EQ(t.w->LogPath, t.folder + "/html/conversionlog.html");

    // What the merge did is shown in a window the user can read and copy.
    auto* report = t.w->findChild<duvra::ui::ConversionReport*>(QStringLiteral("conversionReport"));
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(report->isVisible());
    EXPECT_TRUE(report->Text().contains(QStringLiteral("Red team: 1 flag"))) << report->Text().toStdString();
    // Beside the text, the merged level from above.
    auto* plan = report->findChild<duvra::ui::FittedPicture*>(QStringLiteral("mergedPlan"));
    ASSERT_NE(plan, nullptr);
    EXPECT_FALSE(plan->Picture().isNull());
    EXPECT_EQ(plan->accessibleName(), QStringLiteral("Merged level from above"));
}

// What the job warns of (a swap asked of a list the program folder lacks) heads the report window.
TEST(Convert, TheJobsWarningsHeadTheReport) {
    Window t;
    std::filesystem::remove(t.folder + "/textures.txt");
    t.w->FileList().Add(t.Map("a.map"));
    t.w->Project().Files()->Item(1)->SwapTextures(true);
    t.Find<QLineEdit>("targetMapEdit")->setText(QString::fromStdString((t.dir.path() / "out.map").string()));
    t.Find<QPushButton>("convertButton")->click();
    uitest::WaitForWork(*t.w);
    ASSERT_EQ(t.prompts->Texts(), std::vector<std::string>{"Conversion complete"});
    auto* report = t.w->findChild<duvra::ui::ConversionReport*>(QStringLiteral("conversionReport"));
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(report->Text().startsWith(QString::fromStdString(
        "Warning: the texture list " + t.folder +
        "/textures.txt cannot be read (No such file or directory); no textures are swapped\nMerge report\n")))
        << report->Text().toStdString();
}

TEST(Convert, PreconditionsAreAskedThroughTheWindow) {
    Window t;
    t.Find<QPushButton>("convertButton")->click();
    EXPECT_EQ(t.prompts->Texts(), std::vector<std::string>{"Nothing to do..."});
    t.w->FileList().Add(t.Map("a.map"));
    t.Find<QPushButton>("convertButton")->click();
    EXPECT_EQ(t.prompts->Texts().back(), "Invalid or no target mapfile specified...");
    const std::string target = t.dir.Write("out.map", "keep");
    t.Find<QLineEdit>("targetMapEdit")->setText(QString::fromStdString(target));
    t.Find<QPushButton>("convertButton")->click();  // the script answers No to the overwrite question
    EXPECT_EQ(t.prompts->shown.back().style, (MessageStyle{MessageButtons::YesNo, MessageIcon::Warning}));
    EXPECT_EQ(testsupport::ReadFile(target), "keep");
    EXPECT_FALSE(std::filesystem::exists(t.folder + "/html/conversionlog.html"));
}

TEST(Convert, AbortWhileTheJobRuns) {
    Window t;
    t.w->FileList().Add(t.Map("a.map"));
    const std::string target = t.dir.Write("out.map", "keep");
    t.Find<QLineEdit>("targetMapEdit")->setText(QString::fromStdString(target));
    t.prompts->answers.push_back(MessageAnswer::Yes);  // overwrite
    t.w->show();
    HoldAtFirstLoad hold;
    t.w->Conversion().ObserveOnWorker(&hold);
    t.Find<QPushButton>("convertButton")->click();
    ASSERT_TRUE(hold.WaitUntilHeld());

    EXPECT_TRUE(t.w->IsBusy());
    EXPECT_FALSE(t.w->close());
    EXPECT_EQ(t.prompts->Texts().back(), "Application busy, cancel current operation first...");
    t.Find<QPushButton>("abortButton")->click();
    hold.Release();
    uitest::WaitForWork(*t.w);
    t.w->Conversion().ObserveOnWorker(nullptr);

    EXPECT_EQ(t.w->StatusText(), "Aborted...: Aborted action...");
    EXPECT_EQ(testsupport::ReadFile(target), "keep");
    EXPECT_FALSE(t.w->IsBusy());
    EXPECT_TRUE(t.Find<QPushButton>("convertButton")->isEnabled());
    EXPECT_FALSE(t.Find<QPushButton>("abortButton")->isEnabled());
    EXPECT_TRUE(t.w->isVisible());
    t.prompts->answers = {MessageAnswer::No};  // the changed project is not saved
    EXPECT_TRUE(t.w->close());  // after the job, closing works
}

// A message box the window opens while it converts ("close refused") leaves the job running: the job ends
// while the box is still open, and the window shows the outcome once the box is answered.
TEST(Convert, AMessageBoxWhileConvertingDoesNotPauseTheJob) {
    Window t;
    t.w->FileList().Add(t.Map("a.map"));
    const std::string target = (t.dir.path() / "out.map").string();
    t.Find<QLineEdit>("targetMapEdit")->setText(QString::fromStdString(target));
    t.w->show();
    HoldAtFirstLoad hold;
    t.w->Conversion().ObserveOnWorker(&hold);
    t.Find<QPushButton>("convertButton")->click();
    ASSERT_TRUE(hold.WaitUntilHeld());

    bool endedWhileOpen = false;
    t.prompts->onMessage = [&] {
        if (t.prompts->shown.back().text != "Application busy, cancel current operation first...") return;
        // The job goes on from its first map while the window's thread stays in the box. The limit only
        // keeps a job that waits for the window from hanging the test.
        hold.Release();
        endedWhileOpen = t.w->Conversion().WaitForWorker(std::chrono::minutes(5));
        EXPECT_TRUE(std::filesystem::exists(target));
    };
    EXPECT_FALSE(t.w->close());
    EXPECT_TRUE(endedWhileOpen);
    // The outcome is the window's to show, after the box.
    EXPECT_TRUE(t.w->IsBusy());
    uitest::WaitForWork(*t.w);
    t.w->Conversion().ObserveOnWorker(nullptr);
    EXPECT_EQ(t.prompts->Texts(), (std::vector<std::string>{"Application busy, cancel current operation first...",
                                                            "Conversion complete"}));
    EXPECT_FALSE(t.w->IsBusy());
    EXPECT_EQ(t.w->StatusText().rfind("Done...", 0), 0u) << t.w->StatusText();
}

// A conversion that fails says so in a message box with its reason, as plainly as a success says "Conversion
// complete"; one stopped by Abort says it in the status bar only, since the user asked for it.
TEST(Convert, AFailureIsSaidInAMessageBoxWithItsReason) {
    Window t;
    t.w->FileList().Add(t.dir.Write("broken.map", "{\n\"classname\" \"worldspawn\"\n{\n( 0 0 0 ) ( 1 0\n"));
    const std::string target = (t.dir.path() / "out.map").string();
    t.Find<QLineEdit>("targetMapEdit")->setText(QString::fromStdString(target));
    t.w->show();
    t.Find<QPushButton>("convertButton")->click();
    uitest::WaitForWork(*t.w);
    const std::string status = t.w->StatusText();
    ASSERT_EQ(status.rfind("Aborted...: ", 0), 0u) << status;
    const std::string reason = status.substr(std::string("Aborted...: ").size());
    ASSERT_FALSE(reason.empty());
    ASSERT_EQ(t.prompts->shown.size(), 1u);
    EXPECT_EQ(t.prompts->shown[0].text, "Conversion failed: " + reason);
    EXPECT_EQ(t.prompts->shown[0].style, (MessageStyle{MessageButtons::Ok, MessageIcon::Warning}));
    EXPECT_EQ(t.prompts->shown[0].caption, "Duvra :::");
    EXPECT_FALSE(t.w->IsBusy());
    EXPECT_FALSE(std::filesystem::exists(target));

    // Aborted by the user: no box.
    HoldAtFirstLoad hold;
    t.w->Conversion().ObserveOnWorker(&hold);
    t.Find<QPushButton>("convertButton")->click();
    ASSERT_TRUE(hold.WaitUntilHeld());
    t.Find<QPushButton>("abortButton")->click();
    hold.Release();
    uitest::WaitForWork(*t.w);
    t.w->Conversion().ObserveOnWorker(nullptr);
    EXPECT_EQ(t.w->StatusText(), "Aborted...: Aborted action...");
    EXPECT_EQ(t.prompts->shown.size(), 1u);
}

// The work ends while the "busy" box of a refused close is still open: the box no longer holds and is closed
// before the outcome opens, whether that is "Conversion complete" or the failure.
TEST(Convert, TheBusyBoxClosesBeforeTheOutcomeOpens) {
    const struct {
        bool fails;
        const char* outcome;
    } cases[] = {{false, "Conversion complete"}, {true, "Conversion failed: "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outcome);
        Window t;
        t.w->FileList().Add(c.fails ? t.dir.Write("broken.map", "{\n\"classname\" \"worldspawn\"\n{\n( 0 0 0 ) ( 1 0\n")
                                    : t.Map("a.map"));
        t.Find<QLineEdit>("targetMapEdit")
            ->setText(QString::fromStdString((t.dir.path() / "out.map").string()));
        t.w->show();
        HoldAtFirstLoad hold;
        t.w->Conversion().ObserveOnWorker(&hold);
        t.Find<QPushButton>("convertButton")->click();
        ASSERT_TRUE(hold.WaitUntilHeld());
        const std::string busy = "Application busy, cancel current operation first...";
        t.prompts->onMessage = [&] {
            if (t.prompts->shown.back().text != busy) return;
            // The box is open while the job ends and the window hears of it.
            hold.Release();
            uitest::WaitForWork(*t.w);
        };
        EXPECT_FALSE(t.w->close());
        t.w->Conversion().ObserveOnWorker(nullptr);
        ASSERT_EQ(t.prompts->shown.size(), 2u);
        EXPECT_EQ(t.prompts->shown[0].text, busy);
        EXPECT_TRUE(t.prompts->shown[0].closed);
        EXPECT_EQ(t.prompts->shown[1].text.rfind(c.outcome, 0), 0u) << t.prompts->shown[1].text;
        EXPECT_EQ(t.prompts->shown[1].openBeneath, 0);
        EXPECT_FALSE(t.w->IsBusy());
        t.prompts->answers = {MessageAnswer::No};
        EXPECT_TRUE(t.w->close());
    }
}

// The desktop's boxes: the one showing the text is closed, as Escape would close it.
TEST(Convert, TheDesktopsOpenBoxClosesByItsText) {
    ui::DesktopPrompts prompts(nullptr);
    const std::string busy = "Application busy, cancel current operation first...";
    QTimer::singleShot(0, [&] {
        prompts.CloseMessageBoxes("another text");
        prompts.CloseMessageBoxes(busy);
    });
    EXPECT_EQ(prompts.ShowMessageBox(busy, {MessageButtons::Ok, MessageIcon::Information}, "Duvra :::"), MessageAnswer::Ok);
}

namespace {

// Holds each run at its first report until the test has clicked Abort: "right after the start" then means the
// same however the threads are scheduled (on a loaded machine the window's thread can be held off long enough
// for a small job to end before the click).
class HoldUntilAborted final : public duvra::JobObserver {
public:
    std::atomic<bool> aborted = false;
    void StatusChanged(const std::string&) override {
        while (!aborted) std::this_thread::yield();
    }
    void PercentChanged(int) override {}
    void EntryStarted(int) override {}
    void Warning(const std::string&) override {}
    void Finished(const duvra::JobOutcome&) override {}
};

}  // namespace


// Abort pressed at once after Convert, before the worker has reached the job: the request is not lost.
TEST(Convert, AbortRightAfterTheStartStopsTheJob) {
    Window t;
    t.w->FileList().Add(t.Map("a.map"));
    const std::string target = (t.dir.path() / "out.map").string();
    t.Find<QLineEdit>("targetMapEdit")->setText(QString::fromStdString(target));
    t.w->show();
    HoldUntilAborted hold;
    t.w->Conversion().ObserveOnWorker(&hold);
    for (int round = 0; round < 10; ++round) {
        hold.aborted = false;
        t.Find<QPushButton>("convertButton")->click();
        t.Find<QPushButton>("abortButton")->click();
        hold.aborted = true;
        uitest::WaitForWork(*t.w);
        EXPECT_EQ(t.w->StatusText(), "Aborted...: Aborted action...") << "round " << round;
        EXPECT_FALSE(std::filesystem::exists(target)) << "round " << round;
    }
    t.w->Conversion().ObserveOnWorker(nullptr);
    EXPECT_TRUE(t.prompts->Texts().empty());
}

// A new start as soon as the window is no longer busy after an abort (a click, or a command handed over by a
// second instance): the ended job's worker has ended with it, so the new job runs on its own, whole.
TEST(Convert, RestartRightAfterAnAbort) {
    Window t;
    t.w->FileList().Add(t.Map("a.map"));
    const std::string target = (t.dir.path() / "out.map").string();
    t.Find<QLineEdit>("targetMapEdit")->setText(QString::fromStdString(target));
    t.w->show();
    int finished = 0;
    QObject::connect(&t.w->Conversion(), &ui::ConversionController::Finished, [&] { ++finished; });
    HoldUntilAborted hold;
    t.w->Conversion().ObserveOnWorker(&hold);
    for (int round = 0; round < 20; ++round) {
        hold.aborted = false;
        t.Find<QPushButton>("convertButton")->click();
        ASSERT_TRUE(t.w->IsBusy());
        t.Find<QPushButton>("abortButton")->click();
        hold.aborted = true;
        // Back to idle, and at once a new start, with no pause the worker could use to finish returning.
        while (t.w->IsBusy()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        EXPECT_EQ(t.w->StatusText(), "Aborted...: Aborted action...") << "round " << round;
        EXPECT_TRUE(t.w->Conversion().WaitForWorker(std::chrono::milliseconds(0))) << "busy ended before its worker";
    }
    t.w->Conversion().ObserveOnWorker(nullptr);
    t.Find<QPushButton>("convertButton")->click();
    uitest::WaitForWork(*t.w);
    EXPECT_EQ(t.prompts->Texts(), std::vector<std::string>{"Conversion complete"});
    EXPECT_TRUE(std::filesystem::exists(target));
    EXPECT_EQ(finished, 21);
}
