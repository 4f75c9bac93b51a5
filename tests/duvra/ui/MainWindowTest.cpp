/*
 * Tests the main window through the uitest::Window fixture, which supplies recorders for prompts,
 * settings, the program folder and the files opened on the desktop. The tests cover the caption
 * and window titles, progress and status display, object names and accessible names, menus,
 * shortcuts and Alt letters, and the busy state with closing. They also cover saved placement, the
 * target box and browse, viewing the log, the program folder, and how lengths follow the font.
 * Most tests find real widgets by object name, act on them, and check the recorders. Some change
 * process-wide state (application name, font, PATH) and put it back in the same test.
 */
#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QProgressBar>
#include <QRadioButton>
#include <QStandardPaths>

#include <map>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

#include "UiTestSupport.h"
#include "duvra/messages/ProgramMessages.h"
#include "duvra/ui/ConversionReport.h"
#include "duvra/ui/Dialogs.h"
#include "duvra/ui/OriginEdit.h"
#include "duvra/ui/ValueLabel.h"

using namespace duvra;
using uitest::Window;

// A star marks unsaved changes, and a percentage may lead the caption. Opening a project drops
// both.
TEST(MainWindow, CaptionNamesTheProjectAndItsChanges) {
    Window t;
    EXPECT_EQ(t.Caption(), "Duvra ::: [Untitled]");
    t.w->FileList().Add(t.Map("a.map"));
    EXPECT_EQ(t.Caption(), "Duvra ::: [Untitled*]");
    // UpdateCaption with a percentage puts "(42%) " in front of the title.
    t.w->UpdateCaption(42);
    EXPECT_EQ(t.Caption(), "(42%) Duvra ::: [Untitled*]");

    const std::string project = t.dir.Write("p.dvr", "[Global]\nTargetMapfile=out.map\n[File1]\nFilename=a.map\n");
    t.prompts->answers = {MessageAnswer::No};  // drop the changes
    ASSERT_TRUE(t.w->Projects().Open(project));
    // Opening another project after answering No leaves the caption naming the new file, clean.
    EXPECT_EQ(t.Caption(), "Duvra ::: [" + project + "]");
    // Editing the target box alone makes the opened project dirty again.
    t.Find<QLineEdit>("targetMapEdit")->setText(QStringLiteral("other.map"));
    EXPECT_EQ(t.Caption(), "Duvra ::: [" + project + "*]");
}

// Each window names the program once as the desktop shows its title. The window system adds the application's
// display name to a title that does not end with it, which gave "Duvra ::: [Untitled] — Duvra" and "Duvra ::: -
// Merge report — Duvra": the program sets none, and its own titles say the name where it belongs.
TEST(MainWindow, WindowTitlesNameTheProgramOnce) {
    // A display name that is not set follows the application name.
    const QString application = QGuiApplication::applicationName();
    // Setting a probe name reveals whether a display name was set. An unset display name follows
    // the application name and so reads back as the probe. The real name is put back on the next
    // line.
    QGuiApplication::setApplicationName(QStringLiteral("probe"));
    const bool displayNameSet = QGuiApplication::applicationDisplayName() != QStringLiteral("probe");
    QGuiApplication::setApplicationName(application);
    // asShown adds what the window system would: " — " and the display name, and only when a
    // display name is set and the title does not already end with it.
    const auto asShown = [displayNameSet](const QString& title) {
        const QString display = QGuiApplication::applicationDisplayName();
        return displayNameSet && !title.endsWith(display) ? title + QStringLiteral(" \u2014 ") + display : title;
    };

    Window t;
    // The message box is shown so that its caption reaches prompts->shown for the second case.
    messages::MsgBox(*t.w, "Conversion complete", {MessageButtons::Ok, MessageIcon::Information});
    ui::ConversionReport report(QStringLiteral("Merge report\n"));
    ui::AboutDialog about(t.w.get());
    ui::MapPropertiesDialog properties(t.w.get());
    ui::SubstitutionListDialog list(t.w.get(), t.prompts);
    // Each title, as the desktop would show it, names the program once. The dialogs built from the
    // main window do not name it at all.
    const struct {
        QString title;
        QString expected;
    } cases[] = {
        {t.w->windowTitle(), QStringLiteral("Duvra ::: [Untitled]")},
        {QString::fromStdString(t.prompts->shown.back().caption), QStringLiteral("Duvra :::")},
        {report.windowTitle(), QStringLiteral("Merge report \u2014 Duvra :::")},
        {about.windowTitle(), QStringLiteral("About Duvra :::")},
        // The dialogs of the main window keep their own titles.
        {properties.windowTitle(), QStringLiteral("Mapfile properties")},
        {list.windowTitle(), QStringLiteral("Substitution list")},
    };
    for (const auto& c : cases) EXPECT_EQ(asShown(c.title), c.expected);
}

TEST(MainWindow, PercentageInTheCaptionOnlyWhileAnotherWindowIsInFront) {
    Window t;
    t.w->show();
    QWidget other;
    other.show();
    other.activateWindow();
    QApplication::processEvents();
    // ASSERT, because the percentage-in-caption rule below depends on the window being in the
    // background.
    ASSERT_FALSE(t.w->IsForeground());
    // In the background, the percentage reaches the caption, the label and the bar.
    t.w->ShowPercent(42);
    EXPECT_EQ(t.Caption(), "(42%) Duvra ::: [Untitled]");
    EXPECT_EQ(t.Find<duvra::ui::ValueLabel>("percentLabel")->text(), QStringLiteral("42%"));
    EXPECT_EQ(t.Find<QProgressBar>("progressBar")->value(), 42);

    t.w->activateWindow();
    QApplication::processEvents();
    ASSERT_TRUE(t.w->IsForeground());
    t.w->ShowStatusText("Loading x");
    // With the window in front, the caption has no percentage, and setting a percentage leaves the
    // status text as it was.
    t.w->ShowPercent(43);
    EXPECT_EQ(t.Caption(), "Duvra ::: [Untitled]");
    EXPECT_EQ(t.w->StatusText(), "Loading x");
    t.w->ShowPercent(250);  // outside the bar's range: the bar keeps its value
    EXPECT_EQ(t.Find<QProgressBar>("progressBar")->value(), 43);
    t.w->ShowStatusText("Done");
    // -1 clears the display: the label is empty and the bar goes to 0, while the status text is
    // kept.
    t.w->ShowPercent(-1);
    EXPECT_EQ(t.Find<duvra::ui::ValueLabel>("percentLabel")->text(), QString());
    EXPECT_EQ(t.Find<QProgressBar>("progressBar")->value(), 0);
    EXPECT_EQ(t.w->StatusText(), "Done");
}

TEST(MainWindow, EveryControlHasItsNameAndEveryActionableOneAnAccessibleName) {
    Window t;
    const char* names[] = {
        "toolbar", "fileListSeparator", "fileListHeading", "fileListArea", "fileListFrame", "fileList",
        "optionsArea", "entryOptions", "teamPage", "rotationPage", "flipPage", "rotateCheck", "flipCheck",
        "rotationSettings", "flipSettings", "swapTexturesCheck", "swapModelsCheck", "teamItemsCheck",
        "lightingCheck", "spawnFlagsCheck", "allianceFlagsCheck", "messagesCheck", "overrideKeysCheck",
        "rotateAxisX", "rotateAxisY", "rotateAxisZ", "rotateDegreesEdit", "rotateLockTexturesCheck",
        "rotateOriginEdit", "flipAxisX", "flipAxisY", "flipAxisZ", "flipLockTexturesCheck", "flipOriginEdit",
        "targetSeparator", "targetHeading", "targetArea", "targetMapEdit", "browseButton", "conversionSeparator",
        "conversionHeading", "conversionArea", "convertButton", "abortButton", "viewLogButton", "statusBar",
        "progressBar", "percentLabel", "statusLabel", "newToolbarButton", "openToolbarButton", "saveToolbarButton",
        "mapPropertiesButton", "addMapButton", "removeMapButton"};
    // Every listed name must find a widget among all descendants of the window.
    for (const char* name : names)
        EXPECT_NE(t.w->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    // The rotation origin edit holds three line edits named coordinateX, coordinateY and
    // coordinateZ.
    auto* rotate = t.w->findChild<duvra::ui::OriginEdit*>(QStringLiteral("rotateOriginEdit"));
    for (const char* axis : {"X", "Y", "Z"})
        EXPECT_NE(rotate->findChild<QLineEdit*>(QStringLiteral("coordinate") + QLatin1String(axis)), nullptr) << axis;
    const char* actions[] = {"fileMenu", "newAction", "openAction", "saveAction", "saveAsAction",
                             "recentProjectsSeparator", "classicOnlyAction", "exitAction", "mapfilesMenu",
                             "substitutionListsMenu", "textureListAction", "modelListAction", "helpMenu",
                             "readmeAction", "historyAction", "aboutAction", "newToolbarAction", "openToolbarAction",
                             "saveToolbarAction", "mapPropertiesAction", "addMapAction", "removeMapAction"};
    for (const char* name : actions)
        EXPECT_NE(t.w->findChild<QAction*>(QString::fromLatin1(name)), nullptr) << name;

    for (QWidget* w : t.w->findChildren<QWidget*>()) {
        // Buttons, line edits, tree widgets and tab widgets count as actionable and must carry an
        // accessible name.
        const bool actionable = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                                qobject_cast<QTreeWidget*>(w) || qobject_cast<QTabWidget*>(w);
        // Qt's internal widgets, whose names start with qt_, are skipped.
        if (!actionable || w->objectName().startsWith(QLatin1String("qt_"))) continue;
        if (w->parentWidget() && w->parentWidget()->inherits("QTabBar")) continue;  // the tab bar's scrollers
        EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString() << " "
                                                    << w->metaObject()->className();
    }
    // Two samples check the exact accessible text, not only that one exists.
    EXPECT_EQ(t.Find<QPushButton>("convertButton")->accessibleName(), QStringLiteral("Convert"));
    EXPECT_EQ(t.Find<QCheckBox>("rotateCheck")->accessibleName(), QStringLiteral("Do rotation?"));
}

TEST(MainWindow, MenusAndShortcuts) {
    Window t;
    EXPECT_EQ(t.Find<QAction>("openAction")->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    EXPECT_EQ(t.Find<QAction>("newAction")->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
    EXPECT_EQ(t.Find<QAction>("saveAction")->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_EQ(t.Find<QAction>("saveAsAction")->shortcut(), QKeySequence(QStringLiteral("F12")));
    // "&&" shows a literal ampersand, and "&F" makes F the mnemonic.
    EXPECT_EQ(t.Find<QAction>("historyAction")->text(), QStringLiteral("&Fixes, todo's && history of Duvra"));
    EXPECT_EQ(t.w->findChild<QAction*>(QStringLiteral("addMapAction"))->toolTip(), QStringLiteral("Add mapfile to list"));
    // The separator before the recent projects is hidden in a freshly built window.
    EXPECT_FALSE(t.Find<QAction>("recentProjectsSeparator")->isVisible());
}

TEST(MainWindow, BusyStateLeavesOnlyAbortAndViewLog) {
    Window t;
    t.w->FileList().Add(t.Map("a.map"));
    // Busy disables the toolbar, options, list, target controls, Convert, every page and the File
    // and Help menus, and leaves Abort and View log enabled. The window shows a wait cursor, and
    // Abort a busy cursor.
    t.w->SetBusy(true);
    EXPECT_TRUE(t.w->IsBusy());
    EXPECT_EQ(t.w->cursor().shape(), Qt::WaitCursor);
    EXPECT_EQ(t.Find<QPushButton>("abortButton")->cursor().shape(), Qt::BusyCursor);
    for (QWidget* w : std::initializer_list<QWidget*>{
             t.Find<QToolBar>("toolbar"), &t.w->Options(), &t.w->FileList(),
             t.Find<QLineEdit>("targetMapEdit"), t.Find<QPushButton>("browseButton"),
             t.Find<QPushButton>("convertButton"), t.Find<QWidget>("teamPage"),
             t.Find<QWidget>("rotationPage"), t.Find<QWidget>("flipPage")})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_FALSE(t.Find<QMenu>("fileMenu")->menuAction()->isEnabled());
    EXPECT_FALSE(t.Find<QMenu>("helpMenu")->menuAction()->isEnabled());
    EXPECT_TRUE(t.Find<QPushButton>("abortButton")->isEnabled());
    EXPECT_TRUE(t.Find<QPushButton>("viewLogButton")->isEnabled());

    // Leaving busy brings back Convert and the list, restores the cursor and disables Abort again.
    t.w->SetBusy(false);
    EXPECT_FALSE(t.w->IsBusy());
    EXPECT_NE(t.w->cursor().shape(), Qt::WaitCursor);
    EXPECT_FALSE(t.Find<QPushButton>("abortButton")->isEnabled());
    EXPECT_TRUE(t.Find<QPushButton>("convertButton")->isEnabled());
    EXPECT_TRUE(t.w->FileList().isEnabled());
}

TEST(MainWindow, CloseIsRefusedWhileBusy) {
    Window t;
    t.w->show();
    t.w->SetBusy(true);
    // close() returns false because the close event is refused. The window stays visible, and one
    // Ok message with the program's caption explains why.
    EXPECT_FALSE(t.w->close());
    EXPECT_TRUE(t.w->isVisible());
    ASSERT_EQ(t.prompts->shown.size(), 1u);
    EXPECT_EQ(t.prompts->shown[0].text, "Application busy, cancel current operation first...");
    EXPECT_EQ(t.prompts->shown[0].style, (MessageStyle{MessageButtons::Ok, MessageIcon::Information}));
    EXPECT_EQ(t.prompts->shown[0].caption, "Duvra :::");
    t.w->SetBusy(false);
    // Once no longer busy, the same close succeeds.
    EXPECT_TRUE(t.w->close());
}

TEST(MainWindow, PlacementIsSavedInTwipsAndRestored) {
    Window t;
    t.w->show();
    t.w->setGeometry(100, 60, 700, 500);
    QApplication::processEvents();
    // The frame geometry, decorations included, is what gets stored, so it is read while the
    // window is still open.
    const QRect frame = t.w->frameGeometry();
    ASSERT_TRUE(t.w->close());
    auto stored = [&](const char* key) { return t.settings->GetSetting("Settings", key); };
    // Settings hold twips at 15 per pixel: a frame left edge of 100 pixels is stored as "1500".
    EXPECT_EQ(stored("Left"), std::to_string(frame.x() * 15));
    EXPECT_EQ(stored("Top"), std::to_string(frame.y() * 15));
    EXPECT_EQ(stored("Width"), std::to_string(frame.width() * 15));
    EXPECT_EQ(stored("Height"), std::to_string(frame.height() * 15));

    // The next start restores it.
    duvra::ui::MainWindow next(t.settings, t.prompts, t.folder);
    next.Load();
    next.show();
    QApplication::processEvents();
    EXPECT_EQ(next.frameGeometry(), frame);
    next.close();
}

TEST(MainWindow, PlacementOfAMaximisedWindowAndBadStoredValuesAreLeftAlone) {
    Window t(false);
    t.settings->SaveSetting("Settings", "Left", "1500");
    t.settings->SaveSetting("Settings", "Top", "not a number");
    t.settings->SaveSetting("Settings", "Width", "9000");
    // The stored values are written before Load reads them.
    t.w->Load();
    t.w->show();
    QApplication::processEvents();
    // Left "1500" becomes 100 pixels and Width "9000" becomes 600 pixels. The unreadable Top does
    // not stop the readable values from being used.
    EXPECT_EQ(t.w->frameGeometry().x(), 100);
    EXPECT_EQ(t.w->frameGeometry().width(), 600);
    t.w->showMaximized();
    QApplication::processEvents();
    // Closing while maximised stores nothing: the values stay as written, and Height, never
    // stored, reads back empty.
    ASSERT_TRUE(t.w->close());
    EXPECT_EQ(t.settings->GetSetting("Settings", "Left"), "1500");
    EXPECT_EQ(t.settings->GetSetting("Settings", "Top"), "not a number");
    EXPECT_EQ(t.settings->GetSetting("Settings", "Height"), "");
}

TEST(MainWindow, TargetBoxAndBrowse) {
    Window t;
    // Typing in the target box sets the project's target at once and marks the project dirty.
    t.Find<QLineEdit>("targetMapEdit")->setText(QStringLiteral("/maps/a.map"));
    EXPECT_EQ(t.w->Project().TargetMapFile(), "/maps/a.map");
    EXPECT_TRUE(t.w->Project().IsDirty());

    t.Find<QPushButton>("browseButton")->click();  // cancelled: nothing changes
    EXPECT_EQ(t.Find<QLineEdit>("targetMapEdit")->text(), QStringLiteral("/maps/a.map"));
    // Browse offers maps and all files, with no region-file entry, and starts from the box's
    // current text.
    ASSERT_EQ(t.prompts->dialogFilters.size(), 1u);
    EXPECT_EQ(t.prompts->dialogFilters[0], "Map-files (*.map)|*.map|All files (*.*)|*.*");
    EXPECT_EQ(t.prompts->dialogInitialNames[0], "/maps/a.map");

    // With a path queued, Browse fills both the box and the project's target.
    t.prompts->files.push_back("/maps/b.map");
    t.Find<QPushButton>("browseButton")->click();
    EXPECT_EQ(t.Find<QLineEdit>("targetMapEdit")->text(), QStringLiteral("/maps/b.map"));
    EXPECT_EQ(t.w->Project().TargetMapFile(), "/maps/b.map");
}

// View log opens the log with the desktop's program; when there is no log, or the desktop cannot open it, the
// user is told where the log is.
TEST(MainWindow, ViewLogOpensTheLogOrSaysWhereItIs) {
    struct Case {
        bool logExists;
        bool desktopOpens;
        bool opened;
        // The message is a template whose %1 is replaced by the log's path before comparing.
        const char* message;  // with the log's path for %1
    };
    // When the log exists but the desktop refuses it, the attempt is still recorded in t.opened
    // and the user is told. When there is no log, nothing is opened and the missing-file warning
    // appears.
    const Case cases[] = {
        {true, true, true, nullptr},
        {true, false, true, "The desktop could not open \"%1\". Open it in a web browser."},
        {false, true, false, "File \"%1\" does not exist."},
    };
    for (const Case& c : cases) {
        Window t;
        // LogPath is fixed at html/conversionlog.html under the program folder.
        const std::string log = t.folder + "/html/conversionlog.html";
        EXPECT_EQ(t.w->LogPath, log);
        // This relies on t.folder being the program folder inside t.dir, so the file written here
        // is the log that LogPath names.
        if (c.logExists) t.dir.Write("program/html/conversionlog.html", "<html></html>");
        t.prompts->desktopOpens = c.desktopOpens;
        t.Find<QPushButton>("viewLogButton")->click();
        // t.opened lists each path the window asked the desktop to open.
        EXPECT_EQ(t.opened, c.opened ? std::vector<std::string>{log} : std::vector<std::string>{});
        if (!c.message) {
            EXPECT_TRUE(t.prompts->shown.empty());
            continue;
        }
        ASSERT_EQ(t.prompts->shown.size(), 1u);
        EXPECT_EQ(QString::fromStdString(t.prompts->shown[0].text),
                  QString::fromLatin1(c.message).arg(QString::fromStdString(log)));
        EXPECT_EQ(t.prompts->shown[0].style, (MessageStyle{MessageButtons::Ok, MessageIcon::Warning}));
    }
}

// Where the desktop's opener starts but finds no program for HTML (xdg-open then ends with a failure
// status), the user is told where the log is, once the opener has said so; a failing opener that cannot
// start at all is said at once.
TEST(MainWindow, ViewLogSaysWhereTheLogIsWhenTheOpenerFindsNoProgram) {
    struct Case {
        const char* name;
        const char* opener;  // the script standing in for xdg-open; none: there is no opener
        bool told;
    };
    // Each script writes its process id and its argument to a file named after itself, then exits
    // with a failure status (3) or with 0.
    const Case cases[] = {
        {"an opener that finds no program", "#!/bin/sh\necho \"$$ $1\" > \"$0.asked\"\nexit 3\n", true},
        {"an opener that opens", "#!/bin/sh\necho \"$$ $1\" > \"$0.asked\"\nexit 0\n", false},
        {"no opener at all", nullptr, true},
    };
    // PATH is saved so it can be put back right after the click, which runs while PATH holds only
    // the test's bin folder.
    const QByteArray path = qgetenv("PATH");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window t;
        // With platformOpener set, the click starts the opener found on PATH, as the script's
        // record file shows.
        t.prompts->platformOpener = true;
        const std::string log = t.dir.Write("program/html/conversionlog.html", "<html></html>");
        const std::filesystem::path bin = t.dir.path() / "bin";
        std::filesystem::create_directory(bin);
        if (c.opener) {
            t.dir.Write("bin/xdg-open", c.opener);
            // owner_all makes the script executable for the user running the test.
            std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
        }
        qputenv("PATH", QByteArray::fromStdString(bin.string()));
        t.Find<QPushButton>("viewLogButton")->click();
        qputenv("PATH", path);
        if (c.opener) {
            // The opener ran with the log; its end arrives through the event loop. The shell creates the file
            // before it writes the line, so the line is whole once its break is there.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    return std::filesystem::exists(bin / "xdg-open.asked") &&
                           testsupport::ReadFile(bin / "xdg-open.asked").ends_with('\n');
                },
                10000));
            const std::string asked = testsupport::ReadFile(bin / "xdg-open.asked");
            // The record reads "pid path\n". The pid lets the test wait until the opener process
            // has ended.
            const std::string pid = asked.substr(0, asked.find(' '));
            EXPECT_EQ(asked.substr(pid.size() + 1), log + "\n");
            if (!c.told) {
                // Once the opener has been reaped its end has been handled: nothing is said.
                ASSERT_TRUE(QTest::qWaitFor([&] { return !std::filesystem::exists("/proc/" + pid); }, 10000));
                QCoreApplication::processEvents();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the opener's watcher
                EXPECT_TRUE(t.prompts->shown.empty());
                continue;
            }
        }
        // The message arrives only once the event loop sees the opener fail, so the test waits for
        // it. With no opener it is there at once.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !t.prompts->shown.empty(); }, 10000));
        // Pending deferred deletes run here as in the other branch, before the message is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(t.prompts->shown[0].text, "The desktop could not open \"" + log + "\". Open it in a web browser.");
    }
}

TEST(MainWindow, TheProgramFolderIsSeededAndEditedListsStay) {
    Window t;
    // Building the window seeds the program folder with html/styles.css and the default lists. The
    // texture list is checked by one entry it holds.
    EXPECT_TRUE(std::filesystem::is_directory(t.folder + "/html"));
    EXPECT_TRUE(std::filesystem::exists(t.folder + "/html/styles.css"));
    EXPECT_NE(testsupport::ReadFile(t.folder + "/textures.txt").find("base_wall/redmet"), std::string::npos);
    t.dir.Write("program/models.txt", "mine\tyours\n");
    // Preparing the folder again leaves a list the user changed as it was.
    duvra::ui::PrepareProgramFolder(t.folder);
    EXPECT_EQ(testsupport::ReadFile(t.folder + "/models.txt"), "mine\tyours\n");
}

TEST(MainWindow, NameFiltersForQtDialogs) {
    // Each "label|pattern" pair becomes one Qt filter, and the filters are joined by ";;". "(*.*)"
    // becomes "(*)", and a label without parentheses gets its ";"-separated patterns added in
    // parentheses, joined by a space.
    EXPECT_EQ(duvra::ui::QtNameFilters("Map-files (*.map)|*.map|Region-files (*.reg)|*.reg|All files (*.*)|*.*"),
              QStringLiteral("Map-files (*.map);;Region-files (*.reg);;All files (*)"));
    EXPECT_EQ(duvra::ui::QtNameFilters("Projects|*.dvr;*.DVR"), QStringLiteral("Projects (*.dvr *.DVR)"));
}

// A running job holds the project and walks its list: nothing may replace or change them meanwhile, whatever
// still reaches the window (a shortcut, a drop on its frame).
TEST(MainWindow, WhileBusyTheProjectCannotBeReplacedOrItsListChanged) {
    // Every route tried here is refused while busy: the open action, Projects().Open, adding,
    // AcceptDrag, Drop and Remove. None of them shows a message or a dialog.
    Window t;
    const std::string map = t.Map("a.map");
    t.w->FileList().Add(map);
    const std::string project = t.dir.Write("p.dvr", "[Global]\nTargetMapfile=out.map\n");
    t.w->SetBusy(true);
    t.prompts->files.push_back(project);
    // A file is queued, yet dialogFilters stays empty at the end, so the open dialog was never
    // shown.
    t.Find<QAction>("openAction")->trigger();
    EXPECT_FALSE(t.w->Projects().Open(project));
    t.w->FileList().Add(map);
    auto files = uitest::FileList({map});
    EXPECT_FALSE(t.w->FileList().AcceptDrag(duvra::ui::MapFileList::DropSource::Window, files.get(), Qt::CopyAction));
    t.w->FileList().Drop(duvra::ui::MapFileList::DropSource::Window, files.get());
    t.w->FileList().Remove(1);
    EXPECT_EQ(t.Rows(), 1);
    EXPECT_EQ(t.w->Project().Files()->count(), 1);
    // Filename stays empty, showing the untitled project was not replaced.
    EXPECT_EQ(t.w->Project().Filename(), "");
    EXPECT_TRUE(t.prompts->shown.empty());
    EXPECT_TRUE(t.prompts->dialogFilters.empty());
}

TEST(MainWindow, TheProgramFolderIsTheUsersDataFolder) {
    // Without an argument, the folder is the platform's writable AppDataLocation, seeded with html
    // and both lists.
    const std::string folder = duvra::ui::PrepareProgramFolder();
    EXPECT_EQ(folder, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString());
    EXPECT_TRUE(std::filesystem::is_directory(folder + "/html"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/textures.txt"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/models.txt"));
}

// A word-wrapped caption's own size hint is two lines for "Mapfiles for conversion": the heading took them
// whenever the window had room to spare.
TEST(MainWindow, HeadingsKeepOneHeightWhateverTheWindowsSize) {
    Window t;
    t.w->show();
    QApplication::processEvents();
    // The sizes include narrow, short and uneven ones such as 673x448. At each size the other two
    // headings must match targetHeading's height.
    const QSize sizes[] = {{900, 700}, {400, 300}, {1600, 1000}, {673, 448}, {300, 900}, {1200, 350}};
    for (const QSize& size : sizes) {
        t.w->resize(size);
        QApplication::processEvents();
        const int height = t.Find<QLabel>("targetHeading")->height();
        EXPECT_EQ(t.Find<QLabel>("fileListHeading")->height(), height)
            << size.width() << "x" << size.height();
        EXPECT_EQ(t.Find<QLabel>("conversionHeading")->height(), height)
            << size.width() << "x" << size.height();
    }
}

// The window's lengths come from its font: with a font twice as large the window opens, and its commands,
// headings and dialogs are built, about twice as large.
TEST(MainWindow, LengthsFollowTheFont) {
    struct Lengths {
        QSize window, command, aboutBox;
        int heading = 0;
    };
    // measure builds a fresh window and About box under the current application font and reads the
    // window size, Convert's minimum size, the About box size and the heading's minimum height.
    auto measure = [] {
        Window t;
        duvra::ui::AboutDialog about(t.w.get());
        about.adjustSize();
        return Lengths{t.w->size(), t.Find<QPushButton>("convertButton")->minimumSize(), about.size(),
                       t.Find<QLabel>("targetHeading")->minimumHeight()};
    };
    const Lengths normal = measure();
    const QFont saved = QApplication::font();
    QFont large = saved;
    // The point size is doubled. The saved font is restored right after the second measure, so
    // later tests see the usual font.
    large.setPointSizeF(saved.pointSizeF() * 2);
    QApplication::setFont(large);
    const Lengths doubled = measure();
    QApplication::setFont(saved);
    // A value passes between 1.6 and 2.4 times the normal one: for 100 pixels normally, 161 to 239
    // passes.
    auto roughlyTwice = [](int big, int small) { return big > 1.6 * small && big < 2.4 * small; };
    EXPECT_PRED2(roughlyTwice, doubled.window.width(), normal.window.width());
    EXPECT_PRED2(roughlyTwice, doubled.window.height(), normal.window.height());
    EXPECT_PRED2(roughlyTwice, doubled.command.width(), normal.command.width());
    EXPECT_PRED2(roughlyTwice, doubled.command.height(), normal.command.height());
    EXPECT_PRED2(roughlyTwice, doubled.heading, normal.heading);
    EXPECT_PRED2(roughlyTwice, doubled.aboutBox.width(), normal.aboutBox.width());
}

// Status texts may hold 8-bit map text (a degree sign "180\xB0 around") beside names mostly in UTF-8: the
// status bar shows both as they read, and hands the job back the very bytes it gave.
TEST(MainWindow, StatusTextsShowAsTheyReadAndReturnUnchanged) {
    Window t;
    struct Case {
        std::string given;
        QString shown;
    };
    // The last two cases give the same name in two byte forms that show alike. StatusText must
    // still return each exactly as given, so it cannot be rebuilt from the label's text.
    const Case cases[] = {
        {"Performing map-rotation (180\xB0 around Z-axis, texturelock disabled, origin 0 0 0)",
         QStringLiteral("Performing map-rotation (180\u00B0 around Z-axis, texturelock disabled, origin 0 0 0)")},
        {"Loading /maps/caf\xC3\xA9.map", QStringLiteral("Loading /maps/caf\u00E9.map")},
        {"Loading /maps/caf\xE9.map", QStringLiteral("Loading /maps/caf\u00E9.map")},
    };
    for (const Case& c : cases) {
        t.w->ShowStatusText(c.given);
        EXPECT_EQ(t.Find<duvra::ui::ValueLabel>("statusLabel")->text(), c.shown) << c.given;
        EXPECT_EQ(t.w->StatusText(), c.given);
    }
}

// A status longer than its room loses its middle, and its tooltip has it whole; one that fits has no tooltip.
TEST(MainWindow, LongStatusTextIsElidedAndWholeInItsTooltip) {
    Window t;
    t.w->show();
    t.w->resize(500, 400);
    QApplication::processEvents();
    const std::string shortText = "Loading a.map";
    // The text is over 250 characters, far wider than the status label in a 500-pixel window.
    const std::string longText = "Loading /home/someone/maps/" + std::string(200, 'x') + "/the_last_part.map";
    t.w->ShowStatusText(longText);
    const QString shown = t.Find<duvra::ui::ValueLabel>("statusLabel")->ShownText();
    // The middle is dropped: the start and the end stay, with the ellipsis character U+2026
    // between them.
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Loading "))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("part.map"))) << shown.toStdString();
    // The shown text must fit the label's width when measured in the label's own font.
    EXPECT_LE(t.Find<duvra::ui::ValueLabel>("statusLabel")->fontMetrics().horizontalAdvance(shown),
              t.Find<duvra::ui::ValueLabel>("statusLabel")->width());
    EXPECT_EQ(t.Find<duvra::ui::ValueLabel>("statusLabel")->toolTip().toStdString(), longText);
    // The window did not grow to hold it.
    EXPECT_EQ(t.w->width(), 500);

    // At 4000 pixels the whole text fits, so it shows whole and the tooltip is cleared.
    t.w->resize(4000, 400);  // wide enough now
    QApplication::processEvents();
    EXPECT_EQ(t.Find<duvra::ui::ValueLabel>("statusLabel")->ShownText().toStdString(), longText);
    EXPECT_EQ(t.Find<duvra::ui::ValueLabel>("statusLabel")->toolTip(), QString());
    // A short text set while the window is wide still fits after shrinking back, and it has no
    // tooltip.
    t.w->ShowStatusText(shortText);
    t.w->resize(500, 400);
    QApplication::processEvents();
    EXPECT_EQ(t.Find<duvra::ui::ValueLabel>("statusLabel")->ShownText().toStdString(), shortText);
    EXPECT_EQ(t.Find<duvra::ui::ValueLabel>("statusLabel")->toolTip(), QString());
}

// Assistive technology reads what the status and percentage say now, not only what they are.
TEST(MainWindow, StatusAndPercentageAreReadWithTheirCurrentText) {
    Window t;
    t.w->ShowStatusText("Loading a.map");
    t.w->ShowPercent(42);
    struct Case {
        QWidget* label;
        QString name;
        QString value;
    };
    // The accessible name joins a fixed prefix and the current text with ": ". The value is the
    // text alone.
    const Case cases[] = {
        {t.Find<duvra::ui::ValueLabel>("statusLabel"), QStringLiteral("Status: Loading a.map"),
         QStringLiteral("Loading a.map")},
        {t.Find<duvra::ui::ValueLabel>("percentLabel"), QStringLiteral("Percentage: 42%"),
         QStringLiteral("42%")},
    };
    for (const Case& c : cases) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(c.label);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(QAccessible::Name), c.name);
        EXPECT_EQ(a->text(QAccessible::Value), c.value);
    }
    // With empty texts the name is only the prefix, with no colon, and the value is empty.
    t.w->ShowStatusText("");
    t.w->ShowPercent(-1);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(t.Find<duvra::ui::ValueLabel>("statusLabel"))
                  ->text(QAccessible::Name),
              QStringLiteral("Status"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(t.Find<duvra::ui::ValueLabel>("percentLabel"))
                  ->text(QAccessible::Value),
              QString());
}

// The origin boxes say which point they edit: both pages have an X, a Y and a Z.
TEST(MainWindow, OriginBoxesAreNamedAfterTheirPage) {
    Window t;
    const char* axes[] = {"X", "Y", "Z"};
    // Box(0) to Box(2) are the X, Y and Z boxes of each origin edit.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(t.Find<duvra::ui::OriginEdit>("rotateOriginEdit")->Box(i)->accessibleName().toStdString(),
                  std::string("Rotation origin ") + axes[i]);
        EXPECT_EQ(t.Find<duvra::ui::OriginEdit>("flipOriginEdit")->Box(i)->accessibleName().toStdString(),
                  std::string("Flip origin ") + axes[i]);
    }
}

// Without a stored position the window opens centred on its screen; a stored one is kept.
TEST(MainWindow, FirstStartCentresTheWindow) {
    struct Case {
        const char* left;  // twips, or nullptr for none stored
        const char* top;
        bool centreX;
        bool centreY;
    };
    // A stored Left alone keeps x at 100 pixels (1500 twips) while y is centred, so each
    // coordinate falls back to centring on its own.
    const Case cases[] = {{nullptr, nullptr, true, true}, {"1500", nullptr, false, true}, {"1500", "900", false, false}};
    for (const Case& c : cases) {
        Window t(false);
        if (c.left) t.settings->SaveSetting("Settings", "Left", c.left);
        if (c.top) t.settings->SaveSetting("Settings", "Top", c.top);
        t.w->Load();
        t.w->show();
        QApplication::processEvents();
        const QRect room = t.w->screen()->availableGeometry();
        const QRect frame = t.w->frameGeometry();
        const std::string what = std::string(c.left ? c.left : "-") + " " + (c.top ? c.top : "-");
        // Centring allows one pixel of rounding.
        if (c.centreX)
            EXPECT_LE(std::abs(frame.center().x() - room.center().x()), 1) << what;
        else
            EXPECT_EQ(frame.x(), 100) << what;
        if (c.centreY)
            EXPECT_LE(std::abs(frame.center().y() - room.center().y()), 1) << what;
        else
            EXPECT_EQ(frame.y(), 60) << what;
    }
}

// The toolbar's Save and File > Save follow one rule: enabled exactly while the project has unsaved changes.
TEST(MainWindow, BothSaveCommandsAreEnabledExactlyWhileThereAreChanges) {
    Window t;
    // Both Save commands are read as one pair, so a mismatch between them fails the same check.
    auto enabled = [&] {
        return std::make_pair(t.Find<QAction>("saveToolbarAction")->isEnabled(),
                              t.Find<QAction>("saveAction")->isEnabled());
    };
    const auto off = std::make_pair(false, false);
    const auto on = std::make_pair(true, true);
    EXPECT_EQ(enabled(), off);  // an empty untitled project
    t.w->FileList().Add(t.Map("a.map"));
    EXPECT_EQ(enabled(), on);
    t.prompts->files.push_back((t.dir.path() / "p.dvr").string());
    // Save As with a queued path saves the project and clears its changes.
    t.Find<QAction>("saveAsAction")->trigger();
    EXPECT_EQ(enabled(), off);
    t.Find<QLineEdit>("targetMapEdit")->setText(QStringLiteral("out.map"));
    EXPECT_EQ(enabled(), on);
    t.prompts->answers = {MessageAnswer::No};  // drop the changes
    t.Find<QAction>("newAction")->trigger();
    EXPECT_EQ(enabled(), off);
    // Opening the project just saved also starts with no changes.
    ASSERT_TRUE(t.w->Projects().Open((t.dir.path() / "p.dvr").string()));
    EXPECT_EQ(enabled(), off);
}

// Everything the toolbar does can be reached from the keyboard: the list's commands are in a menu with
// shortcuts, and no two controls of the window share an Alt letter.
TEST(MainWindow, TheListsCommandsHaveAMenuAndShortcutsAndAltLettersDoNotClash) {
    Window t;
    // The Mapfiles menu holds the list's three commands in this order.
    EXPECT_EQ(t.Find<QMenu>("mapfilesMenu")->actions(),
              (QList<QAction*>{t.Find<QAction>("addMapAction"), t.Find<QAction>("mapPropertiesAction"),
                               t.Find<QAction>("removeMapAction")}));
    EXPECT_EQ(t.Find<QAction>("addMapAction")->shortcut(), QKeySequence(Qt::Key_Insert));
    EXPECT_EQ(t.Find<QAction>("mapPropertiesAction")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Return));
    EXPECT_EQ(t.Find<QPushButton>("abortButton")->text(), QStringLiteral("&Abort"));
    EXPECT_EQ(t.Find<QPushButton>("viewLogButton")->text(), QStringLiteral("&View log"));

    auto letter = [](const QString& text) {
        const qsizetype at = QString(text).replace(QStringLiteral("&&"), QStringLiteral("__")).indexOf(QLatin1Char('&'));
        return at < 0 || at + 1 >= text.size() ? QChar() : text[at + 1].toLower();
    };
    std::map<QChar, QString> windowLetters;
    // claim records a letter in one scope, and a failed emplace means two texts share that letter.
    auto claim = [&](std::map<QChar, QString>& letters, const QString& text) {
        const QChar c = letter(text);
        if (c.isNull()) return;
        EXPECT_TRUE(letters.emplace(c, text).second)
            << text.toStdString() << " and " << letters[c].toStdString() << " share Alt+" << QString(c).toStdString();
    };
    // Menu titles share one scope with the window's buttons, while each menu's items have a scope
    // of their own.
    for (QAction* menu : t.w->menuBar()->actions()) {
        claim(windowLetters, menu->text());
        std::map<QChar, QString> itemLetters;
        for (QAction* item : menu->menu()->actions())
            if (!item->isSeparator()) claim(itemLetters, item->text());
    }
    // Tool buttons are skipped, so their texts claim no letters.
    for (QAbstractButton* b : t.w->findChildren<QAbstractButton*>())
        if (!qobject_cast<QToolButton*>(b)) claim(windowLetters, b->text());

    // A keyboard-only user adds a map with Insert and reaches Abort and View log by their Alt letters (a
    // button so reached goes down at once and clicks a moment later).
    t.w->show();
    t.w->activateWindow();
    QApplication::processEvents();
    ASSERT_TRUE(t.w->IsForeground());
    t.prompts->files.push_back(t.Map("a.map"));
    // Insert triggers addMapAction, which takes the queued map.
    QTest::keyClick(t.w.get(), Qt::Key_Insert);
    EXPECT_EQ(t.Rows(), 1);
    // While busy, only Abort and View log are enabled to receive their Alt letters.
    t.w->SetBusy(true);
    QTest::keyClick(t.w.get(), Qt::Key_V, Qt::AltModifier);
    // isDown right after the key shows that the mnemonic pressed the button. The click itself
    // comes later and is not awaited.
    EXPECT_TRUE(t.Find<QPushButton>("viewLogButton")->isDown());
    QTest::keyClick(t.w.get(), Qt::Key_A, Qt::AltModifier);
    EXPECT_TRUE(t.Find<QPushButton>("abortButton")->isDown());
    t.w->SetBusy(false);
}
