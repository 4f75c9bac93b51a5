#include <QAbstractButton>
#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QProgressBar>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QToolBar>

#include "UiTestSupport.h"
#include "duvra/jobs/JobFrontEnd.h"
#include "duvra/ui/OriginEdit.h"

using namespace duvra;
using uitest::Window;

TEST(MainWindow, CaptionNamesTheProjectAndItsChanges) {
    Window t;
    EXPECT_EQ(t.Caption(), "Duvra ::: [Untitled]");
    t.w->AddMapFile(t.Map("a.map"));
    EXPECT_EQ(t.Caption(), "Duvra ::: [Untitled*]");
    t.w->UpdateCaption(42);
    EXPECT_EQ(t.Caption(), "(42%) Duvra ::: [Untitled*]");

    const std::string project = t.dir.Write("p.dvr", "[Global]\nTargetMapfile=out.map\n[File1]\nFilename=a.map\n");
    t.prompts->answers = {MsgBoxResult::vbNo};  // drop the changes
    ASSERT_TRUE(t.w->OpenProject(project));
    EXPECT_EQ(t.Caption(), "Duvra ::: [" + project + "]");
    t.w->txtTargetMap->setText(QStringLiteral("other.map"));
    EXPECT_EQ(t.Caption(), "Duvra ::: [" + project + "*]");
}

TEST(MainWindow, PercentageInTheCaptionOnlyWhileAnotherWindowIsInFront) {
    Window t;
    t.w->show();
    QWidget other;
    other.show();
    other.activateWindow();
    QApplication::processEvents();
    ASSERT_FALSE(t.w->IsForeground());
    ShowStatus(*t.w, 42);
    EXPECT_EQ(t.Caption(), "(42%) Duvra ::: [Untitled]");
    EXPECT_EQ(t.w->statusPercent->text(), QStringLiteral("42%"));
    EXPECT_EQ(t.w->pbar->value(), 42);

    t.w->activateWindow();
    QApplication::processEvents();
    ASSERT_TRUE(t.w->IsForeground());
    ShowStatus(*t.w, 43, "Loading x");
    EXPECT_EQ(t.Caption(), "Duvra ::: [Untitled]");
    EXPECT_EQ(t.w->StatusText(), "Loading x");
    ShowStatus(*t.w, 250);  // outside the bar's range: the bar keeps its value
    EXPECT_EQ(t.w->pbar->value(), 43);
    ShowStatus(*t.w, -1, "Done");
    EXPECT_EQ(t.w->statusPercent->text(), QString());
    EXPECT_EQ(t.w->pbar->value(), 0);
    EXPECT_EQ(t.w->StatusText(), "Done");
}

TEST(MainWindow, EveryControlHasItsNameAndEveryActionableOneAnAccessibleName) {
    Window t;
    const char* names[] = {
        "Toolbar1", "Line3D1", "Line3D2", "Line3D3", "Panel1", "Panel2", "Panel3", "Panel4", "Panel5", "Panel6",
        "Panel7", "lvPanel", "lv1", "TabStrip1", "Props_1", "Props_2", "Props_3", "chkEnable_2", "chkEnable_3",
        "propsEnable_2", "propsEnable_3", "chkSwapTextures", "chkSwapModels", "chkAdjustTeamItems",
        "chkAdjustRedBlueLighting", "chkAdjustSpawnFlags", "chkAdjust3WAllianceSpawnFlags",
        "chkAdjustRedBlueMessage", "chkHonorDuvraKeyValue", "optRotateAxis_0", "optRotateAxis_1", "optRotateAxis_2",
        "txtAngle", "chkRotateLockTextures", "oRotateOrigin", "optFlipAxis_0", "optFlipAxis_1", "optFlipAxis_2",
        "chkFlipLockTextures", "oFlipOrigin", "txtTargetMap", "cmdBrowse", "cmdConvert", "cmdAbort", "cmdViewlog",
        "status", "pbar"};
    for (const char* name : names)
        EXPECT_NE(t.w->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    auto* rotate = t.w->findChild<duvra::ui::OriginEdit*>(QStringLiteral("oRotateOrigin"));
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(rotate->findChild<QLineEdit*>(QStringLiteral("txtOrigin_%1").arg(i)), nullptr);
    const char* actions[] = {"mnuFile", "mnuNew", "mnuOpen", "mnuSave", "mnuSaveAs", "mnuRecentFiles_0", "mnuExit",
                             "mnuSubLists", "mnuTexturesShaders", "mnuModels", "mnuHelp", "mnuReadme", "mnuFixes",
                             "mnuAbout", "New", "Open", "Save", "Properties", "AddMapfile", "Delete"};
    for (const char* name : actions)
        EXPECT_NE(t.w->findChild<QAction*>(QString::fromLatin1(name)), nullptr) << name;

    for (QWidget* w : t.w->findChildren<QWidget*>()) {
        const bool actionable = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                                qobject_cast<QTreeWidget*>(w) || qobject_cast<QTabWidget*>(w);
        if (!actionable || w->objectName().startsWith(QLatin1String("qt_"))) continue;
        if (w->parentWidget() && w->parentWidget()->inherits("QTabBar")) continue;  // the tab bar's scrollers
        EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString() << " "
                                                    << w->metaObject()->className();
    }
    EXPECT_EQ(t.w->cmdConvert->accessibleName(), QStringLiteral("Convert"));
    EXPECT_EQ(t.w->chkEnable[2]->accessibleName(), QStringLiteral("Do rotation?"));
}

TEST(MainWindow, MenusAndShortcuts) {
    Window t;
    EXPECT_EQ(t.w->mnuOpen->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    EXPECT_EQ(t.w->mnuNew->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
    EXPECT_EQ(t.w->mnuSave->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_EQ(t.w->mnuSaveAs->shortcut(), QKeySequence(QStringLiteral("F12")));
    EXPECT_EQ(t.w->mnuFixes->text(), QStringLiteral("&Fixes, todo's && history of Duvra"));
    EXPECT_EQ(t.w->findChild<QAction*>(QStringLiteral("AddMapfile"))->toolTip(), QStringLiteral("Add mapfile to list"));
    EXPECT_FALSE(t.w->mnuRecentFiles0->isVisible());
}

TEST(MainWindow, BusyStateLeavesOnlyAbortAndViewLog) {
    Window t;
    t.w->AddMapFile(t.Map("a.map"));
    t.w->SetBusy(true);
    EXPECT_TRUE(t.w->IsBusy());
    EXPECT_EQ(t.w->cursor().shape(), Qt::WaitCursor);
    EXPECT_EQ(t.w->cmdAbort->cursor().shape(), Qt::BusyCursor);
    for (QWidget* w : std::initializer_list<QWidget*>{t.w->Toolbar1, t.w->TabStrip1, t.w->lv1, t.w->txtTargetMap,
                                                      t.w->cmdBrowse, t.w->cmdConvert, t.w->Props[1],
                                                      t.w->Props[2], t.w->Props[3]})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_FALSE(t.w->mnuFile->menuAction()->isEnabled());
    EXPECT_FALSE(t.w->mnuHelp->menuAction()->isEnabled());
    EXPECT_TRUE(t.w->cmdAbort->isEnabled());
    EXPECT_TRUE(t.w->cmdViewlog->isEnabled());

    t.w->SetBusy(false);
    EXPECT_FALSE(t.w->IsBusy());
    EXPECT_NE(t.w->cursor().shape(), Qt::WaitCursor);
    EXPECT_FALSE(t.w->cmdAbort->isEnabled());
    EXPECT_TRUE(t.w->cmdConvert->isEnabled());
    EXPECT_TRUE(t.w->lv1->isEnabled());
}

TEST(MainWindow, CloseIsRefusedWhileBusy) {
    Window t;
    t.w->show();
    t.w->SetBusy(true);
    EXPECT_FALSE(t.w->close());
    EXPECT_TRUE(t.w->isVisible());
    ASSERT_EQ(t.prompts->shown.size(), 1u);
    EXPECT_EQ(t.prompts->shown[0].text, "Application busy, cancel current operation first...");
    EXPECT_EQ(t.prompts->shown[0].style, MsgBoxStyle::vbInformation);
    EXPECT_EQ(t.prompts->shown[0].caption, "Duvra :::");
    t.w->SetBusy(false);
    EXPECT_TRUE(t.w->close());
}

TEST(MainWindow, PlacementIsSavedInTwipsAndRestored) {
    Window t;
    t.w->show();
    t.w->setGeometry(100, 60, 700, 500);
    QApplication::processEvents();
    const QRect frame = t.w->frameGeometry();
    ASSERT_TRUE(t.w->close());
    auto stored = [&](const char* key) { return t.settings->GetSetting("Settings", key); };
    EXPECT_EQ(stored("Left"), std::to_string(frame.x() * 15));
    EXPECT_EQ(stored("Top"), std::to_string(frame.y() * 15));
    EXPECT_EQ(stored("Width"), std::to_string(frame.width() * 15));
    EXPECT_EQ(stored("Height"), std::to_string(frame.height() * 15));

    // The next start restores it.
    duvra::ui::frmMain next(t.settings, t.prompts, t.folder);
    next.Form_Load();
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
    t.w->Form_Load();
    t.w->show();
    QApplication::processEvents();
    EXPECT_EQ(t.w->frameGeometry().x(), 100);
    EXPECT_EQ(t.w->frameGeometry().width(), 600);
    t.w->showMaximized();
    QApplication::processEvents();
    ASSERT_TRUE(t.w->close());
    EXPECT_EQ(t.settings->GetSetting("Settings", "Left"), "1500");
    EXPECT_EQ(t.settings->GetSetting("Settings", "Top"), "not a number");
    EXPECT_EQ(t.settings->GetSetting("Settings", "Height"), "");
}

TEST(MainWindow, TargetBoxAndBrowse) {
    Window t;
    t.w->txtTargetMap->setText(QStringLiteral("/maps/a.map"));
    EXPECT_EQ(t.w->Project().TargetMapFile(), "/maps/a.map");
    EXPECT_TRUE(t.w->Project().IsDirty());

    t.w->cmdBrowse->click();  // cancelled: nothing changes
    EXPECT_EQ(t.w->txtTargetMap->text(), QStringLiteral("/maps/a.map"));
    ASSERT_EQ(t.prompts->dialogFilters.size(), 1u);
    EXPECT_EQ(t.prompts->dialogFilters[0], "Map-files (*.map)|*.map|All files (*.*)|*.*");
    EXPECT_EQ(t.prompts->dialogInitialNames[0], "/maps/a.map");

    t.prompts->files.push_back("/maps/b.map");
    t.w->cmdBrowse->click();
    EXPECT_EQ(t.w->txtTargetMap->text(), QStringLiteral("/maps/b.map"));
    EXPECT_EQ(t.w->Project().TargetMapFile(), "/maps/b.map");
}

TEST(MainWindow, ViewLogOpensTheLogInTheProgramFolder) {
    Window t;
    t.w->cmdViewlog->click();
    ASSERT_EQ(t.opened.size(), 1u);
    EXPECT_EQ(t.opened[0], t.folder + "/html/conversionlog.html");
}

TEST(MainWindow, TheProgramFolderIsSeededAndEditedListsStay) {
    Window t;
    EXPECT_TRUE(std::filesystem::is_directory(t.folder + "/html"));
    EXPECT_TRUE(std::filesystem::exists(t.folder + "/html/styles.css"));
    EXPECT_NE(testsupport::ReadFile(t.folder + "/textures.txt").find("base_wall/redmet"), std::string::npos);
    t.dir.Write("program/models.txt", "mine\tyours\n");
    duvra::ui::PrepareProgramFolder(t.folder);
    EXPECT_EQ(testsupport::ReadFile(t.folder + "/models.txt"), "mine\tyours\n");
}

TEST(MainWindow, NameFiltersForQtDialogs) {
    EXPECT_EQ(duvra::ui::QtNameFilters("Map-files (*.map)|*.map|Region-files (*.reg)|*.reg|All files (*.*)|*.*"),
              QStringLiteral("Map-files (*.map);;Region-files (*.reg);;All files (*)"));
    EXPECT_EQ(duvra::ui::QtNameFilters("Projects|*.dvr;*.DVR"), QStringLiteral("Projects (*.dvr *.DVR)"));
}

// A running job holds the project and walks its list: nothing may replace or change them meanwhile, whatever
// still reaches the window (a shortcut, a drop on its frame).
TEST(MainWindow, WhileBusyTheProjectCannotBeReplacedOrItsListChanged) {
    Window t;
    const std::string map = t.Map("a.map");
    t.w->AddMapFile(map);
    const std::string project = t.dir.Write("p.dvr", "[Global]\nTargetMapfile=out.map\n");
    t.w->SetBusy(true);
    t.prompts->files.push_back(project);
    t.w->mnuOpen->trigger();
    EXPECT_FALSE(t.w->OpenProject(project));
    t.w->AddMapFile(map);
    auto files = uitest::FileList({map});
    EXPECT_FALSE(t.w->AcceptFileDrag(duvra::ui::frmMain::DropSource::Window, files.get(), Qt::CopyAction));
    t.w->HandleFileDrop(duvra::ui::frmMain::DropSource::Window, files.get());
    t.w->RemoveMapFile(1);
    EXPECT_EQ(t.Rows(), 1);
    EXPECT_EQ(t.w->Project().Files()->count(), 1);
    EXPECT_EQ(t.w->Project().Filename(), "");
    EXPECT_TRUE(t.prompts->shown.empty());
    EXPECT_TRUE(t.prompts->dialogFilters.empty());
}

TEST(MainWindow, TheProgramFolderIsTheUsersDataFolder) {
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
    const QSize sizes[] = {{900, 700}, {400, 300}, {1600, 1000}, {673, 448}, {300, 900}, {1200, 350}};
    for (const QSize& size : sizes) {
        t.w->resize(size);
        QApplication::processEvents();
        const int height = t.w->Panel6->height();
        EXPECT_EQ(t.w->Panel5->height(), height) << size.width() << "x" << size.height();
        EXPECT_EQ(t.w->Panel7->height(), height) << size.width() << "x" << size.height();
    }
}
