/*
 * Drives the main window's project commands through a test window whose prompts take queued
 * answers and save-dialog paths and record every message shown. Each test then checks captions,
 * the dirty flag, the recent-projects menu and the files on disk. Each case builds its own window,
 * queues the answers it needs before the command, and clears the recorded messages so that only
 * that command's prompts are judged. Command-line parsing is checked as pure functions. The
 * single-instance hand-over starts the real program as a second process, which reaches the running
 * window through a command channel whose endpoint lies in a temporary runtime folder.
 */
#include <QAction>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>

#include <filesystem>

#include "UiTestSupport.h"
#include "duvra/ui/CommandChannel.h"

using namespace duvra;
using duvra::ui::Command;
using duvra::ui::CommandChannel;
using uitest::Window;

namespace {

// A minimal project: a target map and one entry, a.map, which the tests create beside it so that
// opening it raises no missing-map message.
constexpr const char* kProject = "[Global]\nTargetMapfile=out.map\n[File1]\nFilename=a.map\n";

// Only visible items count, so the list is the menu as the user sees it; each item's data holds a
// project path.
std::vector<std::string> RecentMenu(const Window& t) {
    std::vector<std::string> items;
    for (QAction* item : t.w->Projects().RecentItems())
        if (item->isVisible()) items.push_back(item->data().toString().toStdString());
    return items;
}

}  // namespace

// Each row sets whether the project is changed and was saved before, the queued answer to the save
// question and whether a dialog path is queued, then gives what QuerySaveChanges must return and
// whether the project ends saved.
TEST(ProjectCommands, QuerySaveChangesAsksOnlyForChangesAndSavesOnYes) {
    struct Case {
        const char* label;
        bool changed;
        bool savedBefore;
        std::optional<MessageAnswer> answer;  // none: no question is answered
        // Only whether a value is present matters: when present the test's target path is queued
        // as the dialog's answer; with nothing queued the dialog acts as cancelled, as in "yes,
        // dialog cancelled".
        std::optional<std::string> dialog;  // the save dialog's answer, "" for a path in the test folder
        bool readOnlyTarget;
        bool goOn;
        bool savedAfter;
    };
    const Case cases[] = {
        {"unchanged", false, false, std::nullopt, std::nullopt, false, true, false},
        {"cancel", true, true, MessageAnswer::Cancel, std::nullopt, false, false, false},
        {"no", true, true, MessageAnswer::No, std::nullopt, false, true, false},
        {"yes, saved before", true, true, MessageAnswer::Yes, std::nullopt, false, true, true},
        {"yes, never saved", true, false, MessageAnswer::Yes, "", false, true, true},
        {"yes, dialog cancelled", true, false, MessageAnswer::Yes, std::nullopt, false, false, false},
        {"yes, save fails", true, false, MessageAnswer::Yes, "", true, false, false},
    };
    for (const Case& c : cases) {
        Window t;
        const std::string path = (t.dir.path() / "p.dvr").string();
        // Opening the saved project needs its entry's map on disk, so a.map is written, empty.
        if (c.savedBefore) {
            t.dir.Write("p.dvr", kProject);
            t.dir.Write("a.map", "");
            ASSERT_TRUE(t.w->Projects().Open(path)) << c.label;
        }
        // Editing the target box is what makes the project dirty.
        if (c.changed) t.Find<QLineEdit>("targetMapEdit")->setText(QStringLiteral("changed.map"));
        std::string target = (t.dir.path() / "new.dvr").string();
        // A folder that does not exist makes the write fail, which is how the "save fails" row
        // gets its error message.
        if (c.readOnlyTarget) target = (t.dir.path() / "missing-folder" / "new.dvr").string();
        if (c.dialog) t.prompts->files.push_back(target);
        if (c.answer) t.prompts->answers.push_back(*c.answer);
        // Opening the project may have shown messages; only those of QuerySaveChanges are judged.
        t.prompts->shown.clear();

        EXPECT_EQ(t.w->Projects().QuerySaveChanges(), c.goOn) << c.label;
        if (!c.changed) {
            EXPECT_TRUE(t.prompts->shown.empty()) << c.label;
            continue;
        }
        ASSERT_FALSE(t.prompts->shown.empty()) << c.label;
        const std::string name = c.savedBefore ? path : "Untitled";
        EXPECT_EQ(t.prompts->shown[0].text, "Do you want to save the changes you made to \"" + name + "\"?") << c.label;
        EXPECT_EQ(t.prompts->shown[0].style, (MessageStyle{MessageButtons::YesNoCancel, MessageIcon::Warning})) << c.label;
        // A never-saved project gets the save dialog; one saved before is written where it was.
        EXPECT_EQ(t.prompts->dialogInitialNames.size(), c.answer == MessageAnswer::Yes && !c.savedBefore ? 1u : 0u)
            << c.label;
        EXPECT_EQ(t.w->Project().IsDirty(), !c.savedAfter) << c.label;
        // A failed save leaves the project without a file name and still dirty, so
        // QuerySaveChanges returns false and the caller stops.
        if (c.readOnlyTarget) {
            EXPECT_EQ(t.prompts->shown.back().text,
                      "Unable to save \"" + target +
                          "\". Maybe the file is locked, read-only or you have insufficient rights.")
                << c.label;
            EXPECT_EQ(t.w->Project().Filename(), "") << c.label;
        }
        if (c.savedAfter) {
            // A project saved before is written back to p.dvr; a new one goes where the dialog
            // said, and the caption then names that path.
            const std::string saved = c.savedBefore ? path : target;
            EXPECT_NE(testsupport::ReadFile(saved).find("changed.map"), std::string::npos) << c.label;
            EXPECT_EQ(t.Caption(), "Duvra ::: [" + saved + "]") << c.label;
        }
    }
}

// New is tried from the menu and the toolbar: Cancel keeps the one row, Yes with no dialog path
// queued stops at the save dialog, and No discards the changes for an empty untitled project.
TEST(ProjectCommands, NewIsCancelledWithTheQuestionOrTheSaveDialog) {
    Window t;
    t.w->FileList().Add(t.Map("a.map"));
    t.prompts->answers = {MessageAnswer::Cancel};
    t.Find<QAction>("newAction")->trigger();
    EXPECT_EQ(t.Rows(), 1);
    t.prompts->answers = {MessageAnswer::Yes};  // the save dialog is then cancelled
    t.Find<QAction>("newToolbarAction")->trigger();
    EXPECT_EQ(t.Rows(), 1);
    EXPECT_EQ(t.prompts->dialogInitialNames.size(), 1u);
    t.prompts->answers = {MessageAnswer::No};
    t.Find<QAction>("newAction")->trigger();
    EXPECT_EQ(t.Rows(), 0);
    EXPECT_EQ(t.Caption(), "Duvra ::: [Untitled]");
    EXPECT_FALSE(t.w->Project().IsDirty());
}

// Opening gone.dvr and then other.dvr puts both on the recent menu, so after gone.dvr is deleted
// the failing open shows that it is dropped from the menu while other.dvr stays open.
TEST(ProjectCommands, OpeningAMissingOldOrBrokenProject) {
    Window t;
    const std::string gone = t.dir.Write("gone.dvr", kProject);
    // a.map is created so that both projects open without a missing-map message.
    t.Map("a.map");
    ASSERT_TRUE(t.w->Projects().Open(gone));
    ASSERT_TRUE(t.w->Projects().Open(t.dir.Write("other.dvr", kProject)));
    std::filesystem::remove(gone);
    t.prompts->shown.clear();

    EXPECT_FALSE(t.w->Projects().Open(gone));
    EXPECT_EQ(t.prompts->Texts(), std::vector<std::string>{"File \"" + gone + "\" does not exist."});
    EXPECT_EQ(RecentMenu(t), std::vector<std::string>{(t.dir.path() / "other.dvr").string()});
    EXPECT_EQ(t.w->Project().Filename(), (t.dir.path() / "other.dvr").string());  // untouched

    t.prompts->shown.clear();
    EXPECT_FALSE(t.w->Projects().Open(t.dir.Write("old.dvr", "{ old format\n")));
    EXPECT_EQ(t.prompts->Texts(), std::vector<std::string>{
                                      "The file you tried to open is an older or unsupported fileformat and can't be opened..."});

    // What is not a project is refused as well, so that no save can later put a project in its place; an
    // empty file opens as an empty project.
    struct NotAProject {
        const char* name;
        std::string bytes;
    };
    // The explicit length 16 keeps the embedded zero bytes, which construction from the bare
    // literal would stop at.
    const NotAProject others[] = {
        {"commented.map", "// entity 0\n{\n\"classname\" \"worldspawn\"\n}\n"},
        {"notes.txt", "some notes\n"},
        {"image.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
    };
    for (const NotAProject& other : others) {
        SCOPED_TRACE(other.name);
        t.prompts->shown.clear();
        const std::string path = t.dir.Write(other.name, other.bytes);
        EXPECT_FALSE(t.w->Projects().Open(path));
        EXPECT_EQ(t.prompts->Texts(),
                  std::vector<std::string>{
                      "The file you tried to open is an older or unsupported fileformat and can't be opened..."});
        EXPECT_EQ(t.w->Project().Filename(), (t.dir.path() / "other.dvr").string());
        // The refused file is read back byte for byte: refusing it writes nothing.
        EXPECT_EQ(testsupport::ReadFile(path), other.bytes);
    }
    t.prompts->shown.clear();
    // Opening empty.dvr replaces other.dvr, so other.dvr is opened again for the checks below.
    EXPECT_TRUE(t.w->Projects().Open(t.dir.Write("empty.dvr", "")));
    EXPECT_TRUE(t.prompts->shown.empty());
    ASSERT_TRUE(t.w->Projects().Open((t.dir.path() / "other.dvr").string()));

    // A project that is there but cannot be read is said so, and the open project stays.
    t.prompts->shown.clear();
    const std::string folder = (t.dir.path() / "folder.dvr").string();
    // A folder named like a project exists but cannot be read as a file, which gives the
    // unexpected-error message rather than the does-not-exist one.
    std::filesystem::create_directory(folder);
    EXPECT_FALSE(t.w->Projects().Open(folder));
    EXPECT_EQ(t.prompts->Texts(), std::vector<std::string>{"Unexpected error opening file \"" + folder + "\"."});
    EXPECT_EQ(t.w->Project().Filename(), (t.dir.path() / "other.dvr").string());
    // The row is other.dvr's single entry, so the failed open left the list as it was.
    EXPECT_EQ(t.Rows(), 1);

    // A map of the project is missing: one message while the list fills; the project opens unchanged.
    t.prompts->shown.clear();
    const std::string missing = t.dir.Write("missing.dvr", "[Global]\nTargetMapfile=out.map\n[File1]\nFilename=nomap.map\n");
    EXPECT_TRUE(t.w->Projects().Open(missing));
    EXPECT_EQ(t.prompts->shown.size(), 1u);
    EXPECT_FALSE(t.w->Project().IsDirty());
    EXPECT_EQ(t.Caption(), "Duvra ::: [" + missing + "]");

    // A bare name is a file in the current folder.
    const auto before = std::filesystem::current_path();
    // The current folder is process-wide; it is put back right after the open so that later tests
    // see the original one.
    std::filesystem::current_path(t.dir.path());
    EXPECT_TRUE(t.w->Projects().Open("other.dvr"));
    std::filesystem::current_path(before);
    EXPECT_EQ(t.w->Project().Filename(), (t.dir.path() / "other.dvr").string());
}

// After Save As the project is clean, so the toolbar Save is disabled; the File menu sets its Save
// action only when aboutToShow is emitted, which is why the test emits it before each check.
TEST(ProjectCommands, SaveAsNamesTheNewPathAndTheRecentMenuFollows) {
    Window t;
    t.w->FileList().Add(t.Map("a.map"));
    const std::string target = (t.dir.path() / "saved.dvr").string();
    t.prompts->files = {target};
    t.Find<QAction>("saveAsAction")->trigger();
    EXPECT_EQ(t.Caption(), "Duvra ::: [" + target + "]");
    EXPECT_FALSE(t.Find<QAction>("saveToolbarAction")->isEnabled());
    EXPECT_EQ(RecentMenu(t), std::vector<std::string>{target});
    EXPECT_TRUE(t.Find<QAction>("recentProjectsSeparator")->isVisible());
    // The File menu offers Save only while there are changes.
    emit t.Find<QMenu>("fileMenu")->aboutToShow();
    EXPECT_FALSE(t.Find<QAction>("saveAction")->isEnabled());
    t.Find<QLineEdit>("targetMapEdit")->setText(QStringLiteral("x.map"));
    emit t.Find<QMenu>("fileMenu")->aboutToShow();
    EXPECT_TRUE(t.Find<QAction>("saveAction")->isEnabled());
    EXPECT_TRUE(t.Find<QAction>("saveToolbarAction")->isEnabled());

    // Five projects: the menu keeps the latest four, the latest first; a click opens the item.
    t.prompts->answers = {MessageAnswer::No};
    std::vector<std::string> paths;
    for (int i = 1; i <= 5; ++i) {
        paths.push_back(t.dir.Write(testsupport::Numbered("p", i, ".dvr"), kProject));
        ASSERT_TRUE(t.w->Projects().Open(paths.back()));
    }
    // Six projects have been saved or opened, saved.dvr included, and only the latest four show,
    // newest first.
    EXPECT_EQ(RecentMenu(t), (std::vector<std::string>{paths[4], paths[3], paths[2], paths[1]}));
    // Item 3 is the oldest one shown, paths[1]; opening it moves it to the front.
    t.w->Projects().RecentItems()[3]->trigger();
    EXPECT_EQ(t.w->Project().Filename(), paths[1]);
    EXPECT_EQ(RecentMenu(t).front(), paths[1]);
}

// close() returns false when the save question is cancelled, and true once No discards the
// changes.
TEST(ProjectCommands, ClosingAsksAboutChanges) {
    Window t;
    t.w->FileList().Add(t.Map("a.map"));
    t.prompts->answers = {MessageAnswer::Cancel};
    EXPECT_FALSE(t.w->close());
    t.prompts->answers = {MessageAnswer::No};
    EXPECT_TRUE(t.w->close());
}

TEST(ProjectCommands, HelpDocumentsOpenThroughTheDesktop) {
    Window t;
    t.Find<QAction>("readmeAction")->trigger();
    t.Find<QAction>("historyAction")->trigger();
    // t.opened records each path handed to the desktop; only the readme's path is checked to exist
    // on disk.
    ASSERT_EQ(t.opened.size(), 2u);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(t.opened[0]))) << t.opened[0];
    EXPECT_TRUE(t.opened[0].ends_with("/readme.html"));
    EXPECT_TRUE(t.opened[1].ends_with("/fixes.html"));
}

// ---------------------------------------------------------------------------------------------------------
// Command lines

TEST(CommandLine, ParseCommandTakesTheWholeRestAsOnePath) {
    // Quotes are dropped wherever they are, the surrounding spaces are trimmed, and what is left
    // is one path. A trailing /r in either case sets the switch and takes the character before it
    // along: "C:\maps\a.dvr /R" loses its space, "C:\maps\a.dvr/r" loses its r and gives
    // "C:\maps\a.dv", and "x/r" leaves nothing.
    const struct {
        const char* line;
        Command expected;
    } cases[] = {
        {"\"C:\\maps\\half one.dvr\" /r", {"C:\\maps\\half one.dvr", true}},
        {"C:\\maps\\a.dvr /R", {"C:\\maps\\a.dvr", true}},
        {"C:\\maps\\a.dvr/r", {"C:\\maps\\a.dv", true}},
        {"  /maps/a.dvr  ", {"/maps/a.dvr", false}},
        {"/maps/a b.dvr", {"/maps/a b.dvr", false}},
        {"\"a.dvr\" \"b.dvr\"", {"a.dvr b.dvr", false}},
        {"/r", {"", true}},
        {"x/r", {"", true}},
        {"", {"", false}},
        {"/maps/r", {"/map", true}},  // a folder named r reads as the switch
    };
    for (const auto& c : cases) EXPECT_EQ(ui::ParseCommand(c.line), c.expected) << c.line;
}

// Relative paths are joined to the given folder, the /R switch passes unchanged, and a path with a
// space is quoted so that ParseCommand reads it back whole, as the round trip shows; no arguments
// give an empty text.
TEST(CommandLine, ArgumentsBecomeOneTextWithAbsolutePaths) {
    EXPECT_EQ(ui::CommandLineText({QStringLiteral("a.dvr"), QStringLiteral("/R")}, QStringLiteral("/maps")),
              "/maps/a.dvr /R");
    EXPECT_EQ(ui::CommandLineText({QStringLiteral("half one.dvr")}, QStringLiteral("/maps")), "\"/maps/half one.dvr\"");
    EXPECT_EQ(ui::ParseCommand(ui::CommandLineText({QStringLiteral("/x/half one.dvr"), QStringLiteral("/r")}, {})),
              (Command{"/x/half one.dvr", true}));
    EXPECT_EQ(ui::CommandLineText({}, QStringLiteral("/maps")), "");
}

// A bare /r names no project, so nothing opens and no message is shown; the quoted path then opens
// the example project.
TEST(CommandLine, ProcessCommandOpensAndConverts) {
    Window t;
    const std::string project = std::string(EXAMPLES_DIR) + "/ctf_twin.dvr";
    t.w->Commands().Process("/r");  // nothing to open: nothing happens
    EXPECT_TRUE(t.prompts->shown.empty());
    t.w->Commands().Process("\"" + project + "\"");
    EXPECT_EQ(t.w->Project().Filename(), project);
}

namespace {

// Waits, with the window's events running, until the process has ended; false after a generous time.
bool WaitForEnd(QProcess& process) {
    // Events run with WaitForMoreEvents and a 50 ms cap, so the window in this process keeps
    // answering the later start over its channel while the test waits; after 60 seconds the loop
    // gives up.
    QElapsedTimer clock;
    clock.start();
    while (process.state() != QProcess::NotRunning && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    return process.state() == QProcess::NotRunning;
}

// Environment shared by the started programs: the offscreen platform, so that no display is
// needed, and a temporary runtime folder.
struct LaterStart {
    QTemporaryDir runtime;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    LaterStart() {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        // The runtime folder is set in this process as well as in the child's environment, so the
        // channel here and the started program name the same endpoint inside it; the destructor
        // unsets it again.
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    }
    ~LaterStart() { qunsetenv("XDG_RUNTIME_DIR"); }
    // Starts the program with arguments.
    std::unique_ptr<QProcess> Start(const QStringList& arguments) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(env);
        // ForwardedErrorChannel passes the child's error output on to the test's own, while its
        // standard output stays with the QProcess.
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QStringLiteral(DUVRA_PROGRAM), arguments);
        return process;
    }
};

}  // namespace

// The window listens on a channel in the temporary runtime folder; each later start hands its
// command over and exits with code 0, and what the window does with it depends on its state.
TEST(SingleInstance, ALaterStartHandsItsCommandToTheRunningWindow) {
    LaterStart later;
    Window t(false);
    // The store a later start writes to: the user's, in the tests' own settings folder.
    t.w = std::make_unique<ui::MainWindow>(UserSettings(), t.prompts, t.folder);
    ui::CommandChannel channel;
    ASSERT_TRUE(channel.Listen());
    EXPECT_TRUE(channel.Endpoint().startsWith(later.runtime.path())) << channel.Endpoint().toStdString();
    t.w->Commands().Channel(&channel);
    t.w->Load();
    t.w->show();

    const std::string project = std::string(EXAMPLES_DIR) + "/ctf_twin.dvr";
    auto second = later.Start({QString::fromStdString(project)});
    ASSERT_TRUE(WaitForEnd(*second));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(t.w->Project().Filename(), project);
    // The handed-over command is also recorded in the user settings under DuvraCommand.
    EXPECT_EQ(UserSettings()->GetSetting("Settings", "DuvraCommand"), project);

    // While busy (a map loading for its properties) the command is dropped.
    const std::string other = t.dir.Write("other.dvr", kProject);
    // While busy the window drops the command, yet the later start still exits 0 and the open
    // project stays.
    t.w->SetBusy(true);
    second = later.Start({QString::fromStdString(other)});
    ASSERT_TRUE(WaitForEnd(*second));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(t.w->Project().Filename(), project);
    t.w->SetBusy(false);

    // While a job runs the listener is detached: the later start ends, nothing happens.
    t.w->Commands().Detach();
    second = later.Start({QString::fromStdString(other)});
    ASSERT_TRUE(WaitForEnd(*second));
    EXPECT_EQ(t.w->Project().Filename(), project);
    t.w->Commands().Attach();

    // With "/r" it converts: the project's target is written.
    t.Map("a.map");
    t.prompts->answers = {MessageAnswer::No};
    second = later.Start({QString::fromStdString(other), QStringLiteral("/r")});
    ASSERT_TRUE(WaitForEnd(*second));
    EXPECT_EQ(t.w->Project().Filename(), other);
    EXPECT_TRUE(std::filesystem::exists(t.dir.path() / "out.map"));
}

// With no window listening, the started program holds the endpoint itself and keeps running.
TEST(SingleInstance, WithoutARunningInstanceALaterStartOpensItsOwnWindow) {
    LaterStart later;
    auto first = later.Start({});
    QElapsedTimer clock;
    clock.start();
    // EndpointName here sees the XDG_RUNTIME_DIR that LaterStart also gave the child, so both name
    // the same file.
    const QString endpoint = CommandChannel::EndpointName();
    // It holds the endpoint and keeps running.
    while (!QFileInfo::exists(endpoint) && clock.elapsed() < 30000 && first->state() != QProcess::NotRunning)
        first->waitForFinished(50);
    EXPECT_TRUE(QFileInfo::exists(endpoint));
    EXPECT_EQ(first->state(), QProcess::Running);
    // Private to the user.
    EXPECT_EQ(QFileInfo(endpoint).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup |
                                                   QFile::WriteGroup),
              QFile::Permissions());
    // Another user's endpoint is another name: a start for another user does not reach it.
    EXPECT_EQ(CommandChannel::Send("x", *std::make_shared<MemorySettingsStore>(), endpoint + QStringLiteral("0")),
              CommandChannel::HandOver::NoInstance);
    // The first program keeps running on its own, so it is killed and waited for.
    first->kill();
    first->waitForFinished(10000);
}
