/*
 * Tests the main window's list of map files through a uitest::Window fixture, which provides a
 * fresh window, a scratch folder and a prompts recorder. The tests cover rows added directly or by
 * the add action, the warning for a missing map, and removal by the Delete key with its
 * confirmation and the row selected afterwards. They also cover which drags AcceptDrag takes from
 * each drop source, and dropping maps or a project. Each test first queues the answers and chosen
 * files in prompts, then acts, then checks the rows, the 1-based selection, the enabled actions
 * and pages, and the messages recorded.
 */
#include <QAction>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QToolBar>

#include "UiTestSupport.h"

using namespace duvra;
using uitest::FileList;
using uitest::Window;
using Source = duvra::ui::MapFileList::DropSource;

// A map listed twice becomes two independent project entries: a team switch set while the second
// row is selected changes Item(2) only, so the rows share no settings.
TEST(FileList, AddingTheSameMapTwiceGivesTwoIndependentRows) {
    Window t;
    const std::string map = t.Map("a.map");
    t.w->FileList().Add(map);
    t.w->FileList().Add(map);
    ASSERT_EQ(t.Rows(), 2);
    // SelectedIndex counts from 1, with 0 for no selection: after two adds the last added row,
    // index 2, is selected.
    EXPECT_EQ(t.w->FileList().SelectedIndex(), 2);
    EXPECT_EQ(t.RowText(0), map);
    // Column 1 holds the file's size; the fixture's test map shows as 1KB.
    EXPECT_EQ(t.w->FileList().topLevelItem(0)->text(1), QStringLiteral("1KB"));
    // The switch acts on the selected entry, Item(2), and the next two checks tell it apart from
    // Item(1).
    t.Find<QCheckBox>(duvra::kTeamSwitches[1].ObjectName)->setChecked(true);
    EXPECT_TRUE(t.w->Project().Files()->Item(2)->SwapModels());
    EXPECT_FALSE(t.w->Project().Files()->Item(1)->SwapModels());
    EXPECT_TRUE(t.w->findChild<QAction*>(QStringLiteral("removeMapAction"))->isEnabled());
}

TEST(FileList, AddMapfileAsksWithTheMapFilters) {
    Window t;
    // With no file queued in prompts->files, the dialog counts as cancelled: nothing is added and
    // the project stays clean, yet the filter string passed to the dialog is still recorded.
    t.w->findChild<QAction*>(QStringLiteral("addMapAction"))->trigger();  // cancelled
    EXPECT_EQ(t.Rows(), 0);
    EXPECT_FALSE(t.w->Project().IsDirty());
    ASSERT_EQ(t.prompts->dialogFilters.size(), 1u);
    EXPECT_EQ(t.prompts->dialogFilters[0],
              "Map-files (*.map)|*.map|Region-files (*.reg)|*.reg|All files (*.*)|*.*");
    // Queueing a path makes the next file dialog return it.
    t.prompts->files.push_back(t.Map("a.map"));
    t.w->findChild<QAction*>(QStringLiteral("addMapAction"))->trigger();
    EXPECT_EQ(t.Rows(), 1);
    // The team page is enabled once a row exists and is selected.
    EXPECT_TRUE(t.Find<QWidget>("teamPage")->isEnabled());
}

TEST(FileList, AMissingMapIsListedWithoutSizeAfterAMessage) {
    Window t;
    // The path is inside the scratch folder but no file is written there.
    const std::string missing = (t.dir.path() / "gone.map").string();
    t.w->FileList().Add(missing);
    ASSERT_EQ(t.Rows(), 1);
    // The row is still listed, with an empty size column.
    EXPECT_EQ(t.w->FileList().topLevelItem(0)->text(1), QString());
    ASSERT_EQ(t.prompts->shown.size(), 1u);
    // Exactly one Ok warning names the full missing path.
    EXPECT_EQ(t.prompts->shown[0].text, "File \"" + missing + "\" does not exist.");
    EXPECT_EQ(t.prompts->shown[0].style, (MessageStyle{MessageButtons::Ok, MessageIcon::Warning}));
}

TEST(FileList, RemovingARowSelectsTheOneNowAtItsPlaceOrTheOneBefore) {
    struct Case {
        int rows;
        int removed;
        // rows is the list length, removed the 1-based row that is deleted, and selectedAfter the
        // expected SelectedIndex, with 0 for none.
        int selectedAfter;
    };
    // Example {3, 3, 2}: deleting the last of three rows selects the row before it, index 2. With
    // {3, 1, 1}, the former second row moves into place 1 and is selected. {1, 1, 0} empties the
    // list.
    const Case cases[] = {{3, 1, 1}, {3, 2, 2}, {3, 3, 2}, {1, 1, 0}};
    for (const Case& c : cases) {
        Window t;
        // testsupport::Numbered counts from 0, so row removed-1 holds map number removed-1, which
        // the expected message text relies on.
        for (int i = 0; i < c.rows; ++i) t.w->FileList().Add(t.Map(testsupport::Numbered("m", i, ".map")));
        t.w->FileList().setCurrentItem(t.w->FileList().topLevelItem(c.removed - 1));
        // The queued Yes answers the confirmation that the key release raises.
        t.prompts->answers.push_back(MessageAnswer::Yes);
        // Removal is driven by a key release, not a press, sent straight to the list widget.
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(&t.w->FileList(), &up);
        const std::string label = std::to_string(c.removed) + " of " + std::to_string(c.rows);
        ASSERT_EQ(t.prompts->shown.size(), 1u) << label;
        EXPECT_EQ(t.prompts->shown[0].text, "Are you sure you want to remove \"" +
                                                (t.dir.path() / testsupport::Numbered("m", c.removed - 1, ".map")).string() +
                                                "\" from the list?");
        EXPECT_EQ(t.prompts->shown[0].style, (MessageStyle{MessageButtons::YesNo, MessageIcon::Information}));
        EXPECT_EQ(t.Rows(), c.rows - 1) << label;
        EXPECT_EQ(t.w->Project().Files()->count(), c.rows - 1) << label;
        EXPECT_EQ(t.w->FileList().SelectedIndex(), c.selectedAfter) << label;
        // The remove and properties actions and the team page are enabled only while a row is
        // still selected.
        const bool any = c.selectedAfter > 0;
        EXPECT_EQ(t.w->findChild<QAction*>(QStringLiteral("removeMapAction"))->isEnabled(), any) << label;
        EXPECT_EQ(t.w->findChild<QAction*>(QStringLiteral("mapPropertiesAction"))->isEnabled(), any) << label;
        EXPECT_EQ(t.Find<QWidget>("teamPage")->isEnabled(), any) << label;
        // Rows and project entries stay in step after removal: row i shows the file name of Item(i
        // + 1).
        for (int i = 0; i < t.Rows(); ++i)
            EXPECT_EQ(t.RowText(i), t.w->Project().Files()->Item(i + 1)->Filename()) << label;
    }
}

TEST(FileList, AnsweringNoOrDeleteWithoutSelectionKeepsTheList) {
    Window t;
    t.w->FileList().Add(t.Map("a.map"));
    // No answer is queued here, so the confirmation is not answered Yes.
    t.w->findChild<QAction*>(QStringLiteral("removeMapAction"))->trigger();  // the toolbar's Delete; the script says No
    EXPECT_EQ(t.Rows(), 1);
    EXPECT_EQ(t.prompts->shown.size(), 1u);
    // With the selection cleared, a Delete release asks nothing: the message count stays at the
    // one from the toolbar.
    t.w->FileList().clearSelection();
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(&t.w->FileList(), &up);
    EXPECT_EQ(t.prompts->shown.size(), 1u);
    EXPECT_EQ(t.Rows(), 1);
}

// Each case calls AcceptDrag directly, without drag events.
TEST(FileList, DragRules) {
    struct Case {
        Source source;
        std::vector<std::string> files;
        Qt::DropActions allowed;
        bool accepted;
    };
    // In these cases a drag from the window is taken for map or region files in any letter case,
    // only when copy is allowed and every file qualifies. The list and the toolbar take a single
    // project file. An empty file set is refused.
    const Case cases[] = {
        {Source::Window, {"/m/a.map", "/m/b.REG", "/m/c.map"}, Qt::CopyAction, true},
        {Source::Window, {"/m/a.map", "/m/notes.txt"}, Qt::CopyAction, false},
        {Source::Window, {"/m/a.map"}, Qt::MoveAction, false},  // the source does not allow a copy
        {Source::Window, {"/m/x.dvr"}, Qt::CopyAction, false},
        {Source::FileList, {"/m/x.dvr"}, Qt::CopyAction | Qt::MoveAction, true},
        {Source::FileList, {"/m/x.DVR"}, Qt::CopyAction, true},
        {Source::FileList, {"/m/x.dvr", "/m/y.dvr"}, Qt::CopyAction, false},
        {Source::FileList, {"/m/a.map"}, Qt::CopyAction, false},
        {Source::Toolbar, {"/m/x.dvr"}, Qt::CopyAction, true},
        {Source::Toolbar, {"/m/a.map"}, Qt::CopyAction, false},
        {Source::Window, {}, Qt::CopyAction, false},
    };
    Window t;
    for (const Case& c : cases) {
        auto data = FileList(c.files);
        // The label names the source by its number and lists the files, so a failing case can be
        // told apart.
        std::string label = std::to_string(static_cast<int>(c.source));
        for (const auto& f : c.files) label += " " + f;
        EXPECT_EQ(t.w->FileList().AcceptDrag(c.source, data.get(), c.allowed), c.accepted) << label;
    }
    // Plain text that spells a path is refused, and so is an https URL.
    QMimeData text;
    text.setText(QStringLiteral("/m/a.map"));
    EXPECT_FALSE(t.w->FileList().AcceptDrag(Source::Window, &text, Qt::CopyAction));
    QMimeData remote;
    remote.setUrls({QUrl(QStringLiteral("https://example.invalid/a.map"))});
    EXPECT_FALSE(t.w->FileList().AcceptDrag(Source::Window, &remote, Qt::CopyAction));
}

TEST(FileList, DroppingMapsOnAHeadingAddsThemInOrder) {
    Window t;
    // The extensions are mixed in letter case, and the order given is the order expected in the
    // rows.
    const std::vector<std::string> maps{t.Map("a.map"), t.Map("b.REG"), t.Map("c.map")};
    auto data = FileList(maps);
    t.w->show();
    // The drag enters over a heading, which hands it to the window.
    QWidget* heading = t.Find<QLabel>("targetHeading");
    // The point is in the window's coordinates, because both events go to the window itself, which
    // then handles a drag over the heading.
    const QPoint at = heading->mapTo(t.w.get(), QPoint(5, 5));
    QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(t.w.get(), &enter);
    // Unless the enter event is accepted, the drop below would not follow in a real drag.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(t.w.get(), &drop);
    ASSERT_EQ(t.Rows(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(t.RowText(i), maps[static_cast<std::size_t>(i)]);
    // The last dropped map is selected, index 3, and adding by drop marks the project dirty.
    EXPECT_EQ(t.w->FileList().SelectedIndex(), 3);
    EXPECT_TRUE(t.w->Project().IsDirty());
}

TEST(FileList, AProjectDroppedOnTheListOrToolbarIsOpened) {
    // The test runs once for the list's viewport and once for the toolbar; on either target a
    // project is opened, not added as a row.
    for (const bool onToolbar : {false, true}) {
        Window t;
        const std::string map = t.Map("a.map");
        // The project lists a.map twice and a relative target. The checks below show these names
        // resolved against the project's folder.
        const std::string project =
            t.dir.Write("x.dvr", "[Global]\nTargetMapfile=out.map\n[File1]\nFilename=a.map\n[File2]\nFilename=a.map\n");
        auto data = FileList({project});
        QWidget* target =
            onToolbar ? static_cast<QWidget*>(t.Find<QToolBar>("toolbar")) : t.w->FileList().viewport();
        QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        EXPECT_TRUE(enter.isAccepted() && enter.dropAction() == Qt::CopyAction);
        QDropEvent drop(QPointF(2, 2), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        // There are two rows for the two entries, and the first is selected after opening.
        ASSERT_EQ(t.Rows(), 2) << onToolbar;
        EXPECT_EQ(t.RowText(0), map);
        EXPECT_EQ(t.w->FileList().SelectedIndex(), 1);
        EXPECT_EQ(t.w->Project().TargetMapFile(), (t.dir.path() / "out.map").string());
        EXPECT_EQ(t.Find<QLineEdit>("targetMapEdit")->text().toStdString(),
                  (t.dir.path() / "out.map").string());
        // The caption has the project path with no star: opening leaves the project unchanged.
        EXPECT_EQ(t.Caption(), "Duvra ::: [" + project + "]");

        // A map file over the list is refused, and dropping it anyway does nothing.
        auto maps = FileList({map});
        QDragEnterEvent refused(QPoint(2, 2), Qt::CopyAction, maps.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &refused);
        // A refusal may show as an ignored event or as a non-copy action, and the check allows
        // either.
        EXPECT_FALSE(refused.isAccepted() && refused.dropAction() == Qt::CopyAction);
        QDragMoveEvent move(QPoint(3, 3), Qt::CopyAction, maps.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        EXPECT_FALSE(move.isAccepted());
        // The drop is delivered anyway, as a stray drop would be, and must change nothing.
        QDropEvent ignored(QPointF(2, 2), Qt::CopyAction, maps.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &ignored);
        EXPECT_EQ(t.Rows(), 2);
    }
}

TEST(FileList, AProjectNamingMissingMapsShowsOneMessageForEach) {
    Window t;
    const std::string project = t.dir.Write(
        "p.dvr", "[Global]\nTargetMapfile=out.map\n[File1]\nFilename=gone1.map\n[File2]\nFilename=gone2.map\n");
    // Opening through Projects() warns once for each missing map and still lists both entries,
    // without sizes.
    ASSERT_TRUE(t.w->Projects().Open(project));
    EXPECT_EQ(t.prompts->shown.size(), 2u);
    EXPECT_EQ(t.Rows(), 2);
    EXPECT_EQ(t.w->FileList().topLevelItem(1)->text(1), QString());
}
