/*
 * Tests two controls by driving their widgets directly: OriginEdit, which holds one value as three
 * text boxes, and ConversionReport, which shows a report text with an optional merged plan
 * picture. The OriginEdit tests set and read the whole value, count Change signals, and feed key
 * presses and pastes into single boxes through the two helpers below. The report tests find child
 * widgets by object name, so renaming one breaks them. They check the copy button and CopyAll
 * against the clipboard, the plan's legend and accessible description, the picture's fitted
 * rectangle, and that a long text fills in over event-loop passes.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>

#include "duvra/plan/MergeWarnings.h"
#include "duvra/ui/ConversionReport.h"
#include "duvra/ui/OriginEdit.h"

using namespace duvra::ui;

namespace {

// Sends one KeyPress per character with key code 0 and the character as the event text, so the box
// sees only the text a typed character would give; no release events are sent, and the widget
// needs neither focus nor to be shown.
void Type(QWidget* w, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

// Sends a single press with a real key code, for editing keys and shortcuts; the text argument is
// passed for keys whose event carries a character.
void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
}

}  // namespace

TEST(OriginEdit, ValueGetAndSet) {
    struct Case {
        std::string before;
        std::string set;
        std::string after;
    };
    // Each case starts from a fresh OriginEdit set to "before", so the second Value call shows
    // which boxes a partial string leaves alone; for "" there is no blank, so only box 2 takes the
    // empty string and the result is "1 2 ".
    const Case cases[] = {
        {"0 0 0", "1 2 3", "1 2 3"},
        {"1 2 3", "5", "1 2 5"},            // no blank: only box 2 changes
        {"1 2 3", "7 8", "7 2 8"},          // one blank: box 0, then the rest into box 2
        {"1 2 3", "4 5 6 7", "4 5 6 7"},    // box 2 takes everything after the second blank
        {"1 2 3", "  ", "  "},              // empty parts
        {"1 2 3", "", "1 2 "},
        {"1 2 3", "-128 64 22.5", "-128 64 22.5"},  // code is not filtered
    };
    for (const Case& c : cases) {
        OriginEdit o;
        o.Value(c.before);
        o.Value(c.set);
        EXPECT_EQ(o.Value(), c.after) << "set \"" << c.set << "\" over \"" << c.before << "\"";
    }
}

TEST(OriginEdit, RaisesChangeForEveryBoxThatChanges) {
    OriginEdit o;
    int changes = 0;
    QObject::connect(&o, &OriginEdit::Change, [&] { ++changes; });
    // Every box changes here, one signal each, so 3; "1 2 4" then changes only box 2 and adds one,
    // giving 4, so the signal counts boxes, not calls.
    o.Value("1 2 3");
    EXPECT_EQ(changes, 3);
    o.Value("1 2 4");
    EXPECT_EQ(changes, 4);
}

// Typed, only digits and a leading "-" are taken: "6-4" or "--6" could never be a number.
TEST(OriginEdit, TypingTakesDigitsAndALeadingMinusOnly) {
    OriginEdit o;
    QLineEdit* box = o.Box(0);
    box->setText(QString());
    // Trace: '1' and '5' are kept, '.', ',', 'a' and the blank are dropped, the '-' is refused
    // because the box already holds "15", '2' is kept and the tab is dropped, leaving "152".
    Type(box, QStringLiteral("1.5,a -2\t"));
    EXPECT_EQ(box->text(), QStringLiteral("152"));
    Key(box, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    EXPECT_EQ(box->text(), QStringLiteral("15"));
    // With the cursor at the start, the first '-' leads and is taken; the second is refused
    // because a minus already leads, giving "-15".
    Key(box, Qt::Key_Home);
    Type(box, QStringLiteral("--"));
    EXPECT_EQ(box->text(), QStringLiteral("-15"));
    // The cursor sits after the '-', so Delete removes the '1'.
    Key(box, Qt::Key_Delete, Qt::NoModifier, QStringLiteral("\x7f"));
    EXPECT_EQ(box->text(), QStringLiteral("-5"));
}

TEST(OriginEdit, PasteIsTakenOnlyWhenItHoldsDigitsAndMinus) {
    OriginEdit o;
    QLineEdit* box = o.Box(1);
    box->setText(QString());
    // The dot makes the whole paste refused rather than filtered down to "125", so the box stays
    // empty.
    QApplication::clipboard()->setText(QStringLiteral("12.5"));
    Key(box, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    EXPECT_EQ(box->text(), QString());
    // The blanks around the number do not stop the paste and are not kept in the box.
    QApplication::clipboard()->setText(QStringLiteral(" -64 "));
    Key(box, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    EXPECT_EQ(box->text(), QStringLiteral("-64"));
}

TEST(ConversionReport, ShowsTheTextForReadingAndCopying) {
    const QString text = QStringLiteral("Team items: 4 red, 4 blue\nRenamed target \"t1\" to \"t6\".\n");
    duvra::ui::ConversionReport report(text);
    EXPECT_EQ(report.Text(), text);
    auto* box = report.findChild<QPlainTextEdit*>(QStringLiteral("reportText"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isReadOnly());
    // Cleared first so the check below can only pass if the copy button wrote the clipboard.
    QApplication::clipboard()->clear();
    report.findChild<QPushButton*>(QStringLiteral("copyButton"))->click();
    EXPECT_EQ(QApplication::clipboard()->text(), text);
}

// With the merged plan, the window shows it beside the text and says what its rings mark, also to a screen reader.
TEST(ConversionReport, ShowsTheMergedPlanAndWhatItsRingsMark) {
    duvra::plan::MergedPlan plan;
    // A 2:1 picture, so the fit check below has a known proportion.
    plan.picture = QImage(300, 150, QImage::Format_RGB32);
    plan.picture.fill(Qt::white);
    plan.marks = {{duvra::plan::WarningMark::Kind::doubledEntity, {0, 0}, "item_quad placed 2 times at 0 0 0"},
                  {duvra::plan::WarningMark::Kind::danglingLink, {8, 8}, "func_door target \"t9\" points nowhere"}};
    duvra::ui::ConversionReport report(QStringLiteral("Merge report\n"), &plan);
    auto* picture = report.findChild<duvra::ui::FittedPicture*>(QStringLiteral("mergedPlan"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Picture().size(), QSize(300, 150));
    EXPECT_EQ(picture->accessibleDescription(),
              QStringLiteral("Marked: item_quad placed 2 times at 0 0 0; func_door target \"t9\" points nowhere"));
    const QString legend = report.findChild<QLabel*>(QStringLiteral("planLegend"))->text();
    EXPECT_TRUE(legend.contains(QStringLiteral("1 placed twice"))) << legend.toStdString();
    EXPECT_TRUE(legend.contains(QStringLiteral("1 with a link that points nowhere"))) << legend.toStdString();
    // The picture keeps its proportions in the room it gets.
    picture->resize(400, 400);
    // Trace: in a 400x400 room the 300x150 picture scales to 400x200 and is centred vertically, so
    // its top is (400 - 200) / 2 = 100.
    EXPECT_EQ(picture->DrawnAt(), QRectF(0, 100, 400, 200));

    duvra::ui::ConversionReport textOnly(QStringLiteral("Merge report\n"));
    EXPECT_EQ(textOnly.findChild<duvra::ui::FittedPicture*>(), nullptr);
}

// A long report fills its box over several passes of the event loop and ends up showing the text exactly;
// copying takes the whole text at any time.
TEST(ConversionReport, ALongTextFillsInStepsAndArrivesWhole) {
    QString text;
    // 20000 lines ending in a break plus one last line without a break make 20001 text blocks.
    for (int i = 0; i < 20000; ++i) text += QStringLiteral("Renamed target \"t%1\" to \"t%2\".\n").arg(i).arg(i + 20000);
    text += QStringLiteral("no line break at the end");
    duvra::ui::ConversionReport report(text);
    auto* box = report.findChild<QPlainTextEdit*>(QStringLiteral("reportText"));
    ASSERT_FALSE(report.Filled());
    EXPECT_LT(box->toPlainText().size(), text.size());
    // The box holds only part of the text here, yet the clipboard gets all of it, so copying does
    // not read the box.
    report.CopyAll();
    EXPECT_EQ(QApplication::clipboard()->text(), text);
    while (!report.Filled()) QApplication::processEvents();
    EXPECT_EQ(box->toPlainText(), text);
    EXPECT_EQ(box->document()->blockCount(), 20001);
}
