/*
 * Drives the main window through uitest::Window: a map entry is added to the file list, which
 * selects it, and its settings then appear on three option pages, team switches, rotation and
 * flip. Ticking a box, picking an axis or typing into a number box writes straight into the
 * selected File of the project, and selecting another row shows that entry's values instead. The
 * tests cover when each page and its inner settings are enabled, which keystrokes the degree and
 * origin boxes keep, the row icon key, the project's dirty flag, and where Tab lands inside an
 * axis group.
 */
#include <array>
#include <functional>

#include <QCheckBox>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include "UiTestSupport.h"
#include "duvra/project/TeamSwitches.h"
#include "duvra/ui/OriginEdit.h"

using namespace duvra;
using uitest::Window;
using duvra::ui::OriginEdit;

namespace {

// QWidget::isEnabled is false whenever an ancestor is disabled, so a control reads as unusable as
// soon as its page or settings group is disabled.
bool Usable(const QWidget* w) { return w->isEnabled(); }

}  // namespace

// The page follows the selection alone; the inner settings of pages 2 and 3 need a selected row
// and also their enable box ticked. The team page has no enable box.
TEST(OptionPages, EnablingRule) {
    struct Case {
        bool rowSelected;
        int page;
        bool enableTicked;
        bool pageEnabled;
        bool innerEnabled;  // pages 2 and 3
    };
    // All four row and tick combinations for pages 2 and 3; for page 1 only the row matters, so
    // the tick stays false.
    const Case cases[] = {
        {false, 1, false, false, false}, {true, 1, false, true, false},
        {false, 2, false, false, false}, {false, 2, true, false, false},
        {true, 2, false, true, false},   {true, 2, true, true, true},
        {false, 3, false, false, false}, {false, 3, true, false, false},
        {true, 3, false, true, false},   {true, 3, true, true, true},
    };
    for (const Case& c : cases) {
        Window t;
        t.w->FileList().Add(t.Map("a.map"));
        t.w->Options().ShowPage(c.page);
        // For page 1 this finds the flip box, but page 1's checks end at the continue before the
        // box is used.
        QCheckBox* enable = c.page == 2 ? t.Find<QCheckBox>("rotateCheck") : t.Find<QCheckBox>("flipCheck");
        // The tick is set while the entry is still selected; clearing the selection afterwards
        // checks that losing the row disables everything even with the box ticked.
        if (c.page >= 2) enable->setChecked(c.enableTicked);
        if (!c.rowSelected) t.w->FileList().clearSelection();
        const std::string label = "row " + std::to_string(c.rowSelected) + " page " + std::to_string(c.page) +
                                  " ticked " + std::to_string(c.enableTicked);
        // The page number is one-based: page 2 gives index 1, the rotation page.
        QWidget* page = std::array{t.Find<QWidget>("teamPage"), t.Find<QWidget>("rotationPage"),
                                   t.Find<QWidget>("flipPage")}[static_cast<std::size_t>(c.page - 1)];
        EXPECT_EQ(Usable(page), c.pageEnabled) << label;
        if (c.page == 1) {
            // The first team box stands for the team page's controls and follows the page; there
            // is no inner group here.
            EXPECT_EQ(Usable(t.Find<QCheckBox>(duvra::kTeamSwitches[0].ObjectName)), c.pageEnabled) << label;
            continue;
        }
        EXPECT_EQ(Usable(enable), c.pageEnabled) << label;
        QWidget* settings =
            c.page == 2 ? t.Find<QWidget>("rotationSettings") : t.Find<QWidget>("flipSettings");
        EXPECT_EQ(Usable(settings), c.innerEnabled) << label;
        OriginEdit* origin = c.page == 2 ? t.Find<duvra::ui::OriginEdit>("rotateOriginEdit")
                                         : t.Find<duvra::ui::OriginEdit>("flipOriginEdit");
        // The third origin box lies inside the settings group, so it follows the inner rule and
        // not the page rule.
        EXPECT_EQ(Usable(origin->Box(2)), c.innerEnabled) << label;
    }
}

// Tab indexes are zero-based while CurrentPage and ShowPage are one-based: index 2 is page 3, and
// ShowPage(2) is index 1. Changing page neither changes the selected entry nor marks the project
// changed.
TEST(OptionPages, SwitchingTabsShowsOnePageAndChangesNothing) {
    Window t;
    t.w->FileList().Add(t.Map("a.map"));
    // The flag is cleared first so the final check sees only what switching pages did.
    t.w->Project().IsDirty(false);
    t.w->Options().setCurrentIndex(2);
    EXPECT_EQ(t.w->Options().CurrentPage(), 3);
    EXPECT_TRUE(t.Find<QWidget>("flipPage")->isEnabled());
    t.w->Options().ShowPage(2);
    EXPECT_EQ(t.w->Options().currentIndex(), 1);
    EXPECT_EQ(t.w->FileList().SelectedIndex(), 1);
    EXPECT_FALSE(t.w->Project().IsDirty());
}

// The second entry, b, was added last and is the selected one, so every control writes into
// Item(2); Item is one-based.
TEST(OptionPages, EveryControlWritesItsProperty) {
    Window t;
    t.w->FileList().Add(t.Map("a.map"));
    t.w->FileList().Add(t.Map("b.map"));
    t.Find<QCheckBox>(duvra::kTeamSwitches[0].ObjectName)->setChecked(true);
    t.Find<QCheckBox>(duvra::kTeamSwitches[6].ObjectName)->setChecked(true);
    t.Find<QCheckBox>("rotateCheck")->setChecked(true);
    t.Find<QRadioButton>("rotateAxisX")->setChecked(true);
    t.Find<QLineEdit>("rotateDegreesEdit")->setText(QStringLiteral("90"));
    t.Find<QCheckBox>("rotateLockTexturesCheck")->setChecked(true);
    t.Find<duvra::ui::OriginEdit>("rotateOriginEdit")->Value("64 -32 8");
    t.Find<QCheckBox>("flipCheck")->setChecked(true);
    t.Find<QRadioButton>("flipAxisY")->setChecked(true);
    t.Find<QCheckBox>("flipLockTexturesCheck")->setChecked(true);
    t.Find<duvra::ui::OriginEdit>("flipOriginEdit")->Value("1 2 3");

    const File& b = *t.w->Project().Files()->Item(2);
    // Team switches 0 and 6 were ticked; the test expects them to read back through SwapTextures
    // and AdjustRedBlueMessage, and SwapModels to stay off.
    EXPECT_TRUE(b.SwapTextures());
    EXPECT_TRUE(b.AdjustRedBlueMessage());
    EXPECT_FALSE(b.SwapModels());
    EXPECT_TRUE(b.RotateMap());
    // Axes are numbered X 0, Y 1, Z 2, so rotateAxisX stores 0 and flipAxisY stores 1; Z is the
    // default shown below.
    EXPECT_EQ(b.RotateAxis(), 0);
    EXPECT_EQ(b.RotateDegrees(), 90.0);
    EXPECT_TRUE(b.RotateLockTextures());
    EXPECT_EQ(b.RotateOrigin(), (velkor::vec3_t{64, -32, 8}));
    EXPECT_TRUE(b.FlipMap());
    EXPECT_EQ(b.FlipAxis(), 1);
    EXPECT_TRUE(b.FlipLockTextures());
    EXPECT_EQ(b.FlipOrigin(), (velkor::vec3_t{1, 2, 3}));
    // The first file keeps its defaults, and showing it again shows them.
    EXPECT_FALSE(t.w->Project().Files()->Item(1)->RotateMap());
    // Row 0 is the first entry; selecting it shows its defaults: no rotation, Z axis, "0" degrees
    // and origin "0 0 0".
    t.w->FileList().setCurrentItem(t.w->FileList().topLevelItem(0));
    EXPECT_FALSE(t.Find<QCheckBox>("rotateCheck")->isChecked());
    EXPECT_FALSE(t.Find<QCheckBox>(duvra::kTeamSwitches[0].ObjectName)->isChecked());
    EXPECT_TRUE(t.Find<QRadioButton>("rotateAxisZ")->isChecked());
    EXPECT_EQ(t.Find<QLineEdit>("rotateDegreesEdit")->text(), QStringLiteral("0"));
    EXPECT_EQ(t.Find<duvra::ui::OriginEdit>("rotateOriginEdit")->Value(), "0 0 0");
}

// The team page has one box per team switch, found by its name: each box writes its own switch of the selected
// entry, and showing an entry ticks each box from its own switch.
TEST(OptionPages, EachTeamBoxWritesAndShowsItsOwnSwitch) {
    // Each switch gets a fresh window so ticks from earlier rows never add up.
    for (const TeamSwitch& row : kTeamSwitches) {
        Window t;
        t.w->FileList().Add(t.Map("a.map"));
        t.w->FileList().Add(t.Map("b.map"));
        auto* box = t.w->findChild<QCheckBox*>(QString::fromLatin1(row.ObjectName));
        ASSERT_NE(box, nullptr) << row.ObjectName;
        EXPECT_EQ(box->text(), QString::fromLatin1(row.Caption)) << row.ObjectName;
        EXPECT_EQ(box->toolTip(), QString::fromLatin1(row.ToolTip)) << row.ObjectName;
        box->setChecked(true);
        const File& b = *t.w->Project().Files()->Item(2);
        // Get is a member pointer called on b; only the switch whose row was ticked, compared by
        // address, may read true.
        for (const TeamSwitch& other : kTeamSwitches)
            EXPECT_EQ((b.*other.Get)(), &other == &row) << row.ObjectName << " wrote " << other.ObjectName;

        // Selecting the other row and coming back checks that the box is refreshed from each
        // entry's own switch.
        t.w->FileList().setCurrentItem(t.w->FileList().topLevelItem(0));
        EXPECT_FALSE(box->isChecked()) << row.ObjectName;
        t.w->FileList().setCurrentItem(t.w->FileList().topLevelItem(1));
        EXPECT_TRUE(box->isChecked()) << row.ObjectName;
    }
}

// Empty text and a lone "-" store 0 but keep their text; "abc" is refused and the last good text
// stays; a fifth character is dropped, so "12345" becomes "1234".
TEST(OptionPages, AngleField) {
    Window t;
    t.w->FileList().Add(t.Map("a.map"));
    const File& f = *t.w->Project().Files()->Item(1);
    QLineEdit* angle = t.Find<QLineEdit>("rotateDegreesEdit");
    angle->setText(QStringLiteral("45"));
    EXPECT_EQ(f.RotateDegrees(), 45.0);
    angle->setText(QString());  // empty means 0, and the box stays empty
    EXPECT_EQ(f.RotateDegrees(), 0.0);
    EXPECT_EQ(angle->text(), QString());
    angle->setText(QStringLiteral("-"));  // the start of a number: kept, as 0
    EXPECT_EQ(angle->text(), QStringLiteral("-"));
    EXPECT_EQ(f.RotateDegrees(), 0.0);
    angle->setText(QStringLiteral("-90"));
    EXPECT_EQ(f.RotateDegrees(), -90.0);
    angle->setText(QStringLiteral("abc"));
    EXPECT_EQ(angle->text(), QStringLiteral("-90"));
    EXPECT_EQ(f.RotateDegrees(), -90.0);
    angle->setText(QStringLiteral("22.5"));
    EXPECT_EQ(f.RotateDegrees(), 22.5);
    angle->setText(QStringLiteral("12345"));  // at most four characters
    EXPECT_EQ(angle->text(), QStringLiteral("1234"));
    EXPECT_EQ(angle->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

// Keys typed into the degrees box and an origin box: every start of a number is kept, what can never become
// one is refused, and once the user leaves the box it shows exactly the value stored. ("-90" over a selected "180" once
// gave "1809": the lone minus was refused and the 9 appended.)
TEST(OptionPages, TypingIntoNumberBoxesKeepsWhatCanBecomeANumber) {
    // before is set first; selectAll presses Ctrl+A so the first key replaces it; keys are typed
    // one by one; shown and stored are checked right after typing, left after focus-out.
    struct Case {
        const char* before;
        bool selectAll;
        const char* keys;
        const char* shown;
        double stored;
        const char* left;  // the text once the box is left
    };
    // Degrees accept a sign, one dot and an exponent. "1e" stores 1 and reads "1" once left; a
    // second dot is refused, so "1.2.3" gives "1.23"; with "45" unselected the caret sits at the
    // end, where "-" cannot start a number and is refused.
    const Case angleCases[] = {
        {"180", true, "-90", "-90", -90, "-90"}, {"180", true, "-", "-", 0, "0"},    {"0", true, "1e2", "1e2", 100, "1e2"},
        {"0", true, "1e", "1e", 1, "1"},         {"0", true, ".5", ".5", 0.5, ".5"}, {"0", true, ".", ".", 0, "0"},
        {"0", true, "9-", "9", 9, "9"},          {"0", true, "--9", "-9", -9, "-9"}, {"7", true, "abc", "7", 7, "7"},
        {"", false, "12345", "1234", 1234, "1234"}, {"", false, "1.2.3", "1.23", 1.23, "1.23"},
        {"", false, "1e5e", "1e5", 1e5, "1e5"},  {"45", false, "-", "45", 45, "45"},
    };
    // Origin boxes take a minus only first, so "6-4" gives 64 and "--6-64" gives -664; a dot is
    // always refused, so "1.5" gives 15; the exponent takes no sign, so "1e-2" gives "1e2", that
    // is 100; a lone "e" is refused and the selected "0" stays.
    const Case originCases[] = {
        {"0", true, "6-4", "64", 64, "64"},       {"0", true, "--6-64", "-664", -664, "-664"},
        {"0", true, "-", "-", 0, "0"},            {"0", true, "-12", "-12", -12, "-12"},
        {"0", true, "1.5", "15", 15, "15"},       {"3", false, "-", "3", 3, "3"},
        // An exponent as in the degrees box, kept while it is a start; a fraction never.
        {"0", true, "1e", "1e", 1, "1"},          {"0", true, "2e3", "2e3", 2000, "2e3"},
        {"0", true, "-1E2", "-1E2", -100, "-1E2"}, {"0", true, "1e-2", "1e2", 100, "1e2"},
        {"0", true, "e", "0", 0, "0"},            {"0", true, "1e2e", "1e2", 100, "1e2"},
    };
    Window t;
    t.w->show();
    t.w->FileList().Add(t.Map("a.map"));
    const File& f = *t.w->Project().Files()->Item(1);
    // Ticking rotation enables the degrees and origin boxes, since a disabled widget gets no key
    // events.
    t.Find<QCheckBox>("rotateCheck")->setChecked(true);
    // A focus-out event is sent straight to the box, so leaving is tested without moving focus
    // anywhere.
    auto leave = [](QLineEdit* box) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(box, &out);
    };
    auto type = [](QLineEdit* box, const Case& c) {
        // setText leaves the caret at the end, so without Ctrl+A the keys are appended.
        box->setText(QString::fromLatin1(c.before));
        if (c.selectAll) QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, QString::fromLatin1(c.keys));
    };
    for (const Case& c : angleCases) {
        type(t.Find<QLineEdit>("rotateDegreesEdit"), c);
        const std::string what = std::string(c.before) + (c.selectAll ? " selected, " : ", ") + c.keys;
        EXPECT_EQ(t.Find<QLineEdit>("rotateDegreesEdit")->text().toStdString(), c.shown) << what;
        EXPECT_EQ(f.RotateDegrees(), c.stored) << what;
        leave(t.Find<QLineEdit>("rotateDegreesEdit"));
        EXPECT_EQ(t.Find<QLineEdit>("rotateDegreesEdit")->text().toStdString(), c.left) << what;
        EXPECT_EQ(f.RotateDegrees(), c.stored) << what;
    }
    // Only the X box is typed into; the test checks just RotateOrigin().x.
    QLineEdit* x = t.Find<duvra::ui::OriginEdit>("rotateOriginEdit")->Box(0);
    for (const Case& c : originCases) {
        type(x, c);
        const std::string what = std::string(c.before) + (c.selectAll ? " selected, " : ", ") + c.keys;
        EXPECT_EQ(x->text().toStdString(), c.shown) << what;
        EXPECT_EQ(f.RotateOrigin().x, c.stored) << what;
        leave(x);
        EXPECT_EQ(x->text().toStdString(), c.left) << what;
        EXPECT_EQ(f.RotateOrigin().x, c.stored) << what;
    }
}

// setText is not filtered key by key: "12-3" does not convert and stores 0, "-16" stores -16, and
// empty stores 0.
TEST(OptionPages, OriginBoxesStoreWholeNumbersAndZeroForWhatDoesNotConvert) {
    Window t;
    t.w->FileList().Add(t.Map("a.map"));
    const File& f = *t.w->Project().Files()->Item(1);
    t.Find<duvra::ui::OriginEdit>("flipOriginEdit")->Box(0)->setText(QStringLiteral("12-3"));
    t.Find<duvra::ui::OriginEdit>("flipOriginEdit")->Box(1)->setText(QStringLiteral("-16"));
    t.Find<duvra::ui::OriginEdit>("flipOriginEdit")->Box(2)->setText(QString());
    EXPECT_EQ(f.FlipOrigin(), (velkor::vec3_t{0, -16, 0}));
}

// The key depends only on the two flags: neither gives "txt", both give "fliprotate". The list row
// keeps the key under Qt::UserRole in column 0.
TEST(OptionPages, RowIconFollowsRotateAndFlip) {
    struct Case {
        bool rotate;
        bool flip;
        const char* key;
    };
    // Each pairing of the two flags appears once.
    const Case cases[] = {{false, false, "txt"}, {true, false, "rotate"}, {false, true, "flip"}, {true, true, "fliprotate"}};
    for (const Case& c : cases) {
        File f;
        f.RotateMap(c.rotate);
        f.FlipMap(c.flip);
        EXPECT_EQ(duvra::ui::MapFileList::IconKey(f).toStdString(), c.key);
    }
    Window t;
    t.w->FileList().Add(t.Map("a.map"));
    auto key = [&] {
        return t.w->FileList().topLevelItem(0)->data(0, Qt::UserRole).toString().toStdString();
    };
    EXPECT_EQ(key(), "txt");
    t.Find<QCheckBox>("rotateCheck")->setChecked(true);
    EXPECT_EQ(key(), "rotate");
    t.Find<QCheckBox>("flipCheck")->setChecked(true);  // a rotated row that is flipped too
    EXPECT_EQ(key(), "fliprotate");
    EXPECT_FALSE(t.w->FileList().topLevelItem(0)->icon(0).isNull());
}

TEST(OptionPages, ShowingAFileDoesNotMarkTheProjectChanged) {
    Window t;
    const std::string map = t.Map("a.map");
    const std::string project = t.dir.Write(
        "p.dvr", "[Global]\nTargetMapfile=out.map\n[File1]\nFilename=a.map\nRotateMap=1\nRotateDegrees=22.5\n"
                 "RotateOrigin=1.5 -2 3\n[File2]\nFilename=a.map\nFlipMap=1\nFlipAxis=1\n");
    ASSERT_TRUE(t.w->Projects().Open(project));
    EXPECT_EQ(t.Find<QLineEdit>("rotateDegreesEdit")->text(), QStringLiteral("22.5"));
    EXPECT_EQ(t.Find<duvra::ui::OriginEdit>("rotateOriginEdit")->Value(), "1.5 -2 3");
    t.w->FileList().setCurrentItem(t.w->FileList().topLevelItem(1));
    EXPECT_TRUE(t.Find<QCheckBox>("flipCheck")->isChecked());
    EXPECT_TRUE(t.Find<QRadioButton>("flipAxisY")->isChecked());
    t.w->FileList().setCurrentItem(t.w->FileList().topLevelItem(0));
    EXPECT_FALSE(t.w->Project().IsDirty());
    EXPECT_EQ(t.Caption().find('*'), std::string::npos);
    EXPECT_EQ(t.w->Project().Files()->Item(1)->RotateOrigin(), (velkor::vec3_t{1.5, -2, 3}));
    EXPECT_EQ(t.w->Project().Files()->Item(1)->RotateDegrees(), 22.5);
}

// Tab into an axis group lands on its checked button, whichever it is and however it was checked (it landed on X
// while Z was checked); the arrow keys move on from there.
TEST(OptionPages, TabIntoAnAxisGroupFocusesItsCheckedButton) {
    // The Tab checks rely on keyboard focus, so the test stops unless the window reached the
    // foreground.
    Window t;
    t.w->show();
    t.w->activateWindow();
    QApplication::processEvents();
    ASSERT_TRUE(t.w->IsForeground());
    t.w->FileList().Add(t.Map("a.map"));
    File& f = *t.w->Project().Files()->Item(1);
    auto& o = t.w->Options();
    const struct {
        int page;
        QCheckBox* enable;
        std::array<QRadioButton*, 3> buttons;
        std::function<void(int)> setAxis;
    } cases[] = {
        {duvra::ui::EntryOptions::RotationPage,
         t.Find<QCheckBox>("rotateCheck"),
         {t.Find<QRadioButton>("rotateAxisX"), t.Find<QRadioButton>("rotateAxisY"),
          t.Find<QRadioButton>("rotateAxisZ")},
         [&f](int a) { f.RotateAxis(a); }},
        {duvra::ui::EntryOptions::FlipPage,
         t.Find<QCheckBox>("flipCheck"),
         {t.Find<QRadioButton>("flipAxisX"), t.Find<QRadioButton>("flipAxisY"),
          t.Find<QRadioButton>("flipAxisZ")},
         [&f](int a) { f.FlipAxis(a); }},
    };
    for (const auto& c : cases) {
        o.ShowPage(c.page);
        c.enable->setChecked(true);
        // Focus starts on the enable box, and one Tab moves it into the axis group; the widget
        // that holds focus is returned.
        const auto tabFromEnableBox = [&c] {
            c.enable->setFocus();
            QTest::keyClick(c.enable, Qt::Key_Tab);
            return QApplication::focusWidget();
        };
        // The order 2, 0, 1 makes each axis differ from the one before; Show(f) refreshes the
        // controls as selecting the entry does.
        for (const int axis : {2, 0, 1}) {
            c.setAxis(axis);
            o.Show(f);  // as selecting the entry shows it
            EXPECT_EQ(tabFromEnableBox(), c.buttons[static_cast<std::size_t>(axis)]) << c.page << " " << axis;
        }
        // Checked by a click, and by the arrow keys.
        QTest::mouseClick(c.buttons[2], Qt::LeftButton);
        // A left click on Z must check it, or the Tab check below tests nothing.
        ASSERT_TRUE(c.buttons[2]->isChecked());
        EXPECT_EQ(tabFromEnableBox(), c.buttons[2]);
        // Up from Z moves the check to Y, index 1, and the next Tab must land there.
        QTest::keyClick(c.buttons[2], Qt::Key_Up);
        EXPECT_TRUE(c.buttons[1]->isChecked());
        EXPECT_EQ(tabFromEnableBox(), c.buttons[1]);
    }
}
