#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "duvra/ui/ConversionReport.h"
#include "duvra/ui/Line3D.h"
#include "duvra/ui/OriginEdit.h"
#include "duvra/ui/Panel.h"

using namespace duvra::ui;

namespace {

void Type(QWidget* w, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
}

// Whether the widget's own enabled state is on, whatever its parents'.
bool OwnEnabled(const QWidget* w) { return !w->testAttribute(Qt::WA_ForceDisabled); }

}  // namespace

TEST(Panel, CaptionShowsOnlyWhenAskedFor) {
    Panel p;
    p.Caption(QStringLiteral("Mapfiles for conversion"));
    EXPECT_TRUE(p.CaptionLabel()->isVisibleTo(&p));
    p.ShowCaption(false);
    EXPECT_FALSE(p.CaptionLabel()->isVisibleTo(&p));
    EXPECT_EQ(p.Caption(), QStringLiteral("Mapfiles for conversion"));
    p.ShowCaption(true);
    EXPECT_TRUE(p.CaptionLabel()->isVisibleTo(&p));
}

TEST(Panel, EnabledCascadesToContainedPanelsAndOriginEditors) {
    Panel page;
    auto* inner = new Panel(&page);
    auto* innerBox = new QLineEdit(inner);
    auto* origin = new OriginEdit(&page);
    int asked = 0;
    page.EnableChildControls = [&](bool&, bool NewValue) {
        ++asked;
        EXPECT_FALSE(NewValue);
    };
    page.Enabled(false);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(page.isEnabled());
    EXPECT_FALSE(OwnEnabled(inner));
    EXPECT_FALSE(OwnEnabled(innerBox));
    EXPECT_FALSE(OwnEnabled(origin));
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(origin->Box(i)->isEnabled());
    // The caption label is not a contained control.
    EXPECT_TRUE(OwnEnabled(page.CaptionLabel()));
}

TEST(Panel, AVetoKeepsContainedControlsAsTheyWere) {
    Panel page;
    auto* inner = new Panel(&page);
    auto* box = new QLineEdit(&page);
    box->setEnabled(false);
    page.EnableChildControls = [](bool& Allow, bool) { Allow = false; };
    page.Enabled(true);
    EXPECT_TRUE(page.isEnabled());
    EXPECT_TRUE(OwnEnabled(inner));
    EXPECT_FALSE(OwnEnabled(box));
    page.Enabled(false);
    EXPECT_FALSE(page.isEnabled());
    EXPECT_TRUE(OwnEnabled(inner));  // unchanged, though not usable inside a disabled page
}

TEST(Line3D, NeverTallerThanItsTwoLines) {
    Line3D line;
    line.resize(200, 100);
    EXPECT_EQ(line.height(), 2);
    EXPECT_EQ(line.width(), 200);
}

TEST(OriginEdit, ValueGetAndSet) {
    struct Case {
        std::string before;
        std::string set;
        std::string after;
    };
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
    Type(box, QStringLiteral("1.5,a -2\t"));
    EXPECT_EQ(box->text(), QStringLiteral("152"));
    Key(box, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    EXPECT_EQ(box->text(), QStringLiteral("15"));
    Key(box, Qt::Key_Home);
    Type(box, QStringLiteral("--"));
    EXPECT_EQ(box->text(), QStringLiteral("-15"));
    Key(box, Qt::Key_Delete, Qt::NoModifier, QStringLiteral("\x7f"));
    EXPECT_EQ(box->text(), QStringLiteral("-5"));
}

TEST(OriginEdit, PasteIsTakenOnlyWhenItHoldsDigitsAndMinus) {
    OriginEdit o;
    QLineEdit* box = o.Box(1);
    box->setText(QString());
    QApplication::clipboard()->setText(QStringLiteral("12.5"));
    Key(box, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    EXPECT_EQ(box->text(), QString());
    QApplication::clipboard()->setText(QStringLiteral(" -64 "));
    Key(box, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    EXPECT_EQ(box->text(), QStringLiteral("-64"));
}

TEST(ConversionReport, ShowsTheTextForReadingAndCopying) {
    const QString text = QStringLiteral("Team items: 4 red, 4 blue\nRenamed target \"t1\" to \"t6\".\n");
    duvra::ui::ConversionReport report(text);
    EXPECT_EQ(report.Text(), text);
    auto* box = report.findChild<QPlainTextEdit*>(QStringLiteral("txtReport"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isReadOnly());
    QApplication::clipboard()->clear();
    report.findChild<QPushButton*>(QStringLiteral("cmdCopy"))->click();
    EXPECT_EQ(QApplication::clipboard()->text(), text);
}
