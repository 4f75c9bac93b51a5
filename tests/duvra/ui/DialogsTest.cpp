/*
 * Tests the map properties, about, substitution pair and substitution list dialogs. Most tests run
 * them through a uitest::Window whose scripted prompts hand each opened dialog to an onDialog
 * callback; the callback reads labels, clicks buttons and must return the dialog's result code.
 * Loads started from the window run as background work, so each trigger is followed by WaitForWork
 * before checking the status text, busy state or files. Other checks cover the ClassicOnly setting
 * kept in the settings store, the list file rewritten only on OK, and object and accessible names
 * on every control.
 */
#include <QAbstractButton>
#include <QAccessible>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>

#include "UiTestSupport.h"
#include "duvra/ui/Dialogs.h"
#include "duvra/ui/ValueLabel.h"
#include "support/SteppingClock.h"
#include "velkor/io/MapFile.h"

using namespace duvra;
using uitest::LargeMap;
using uitest::Window;

namespace {

// The texts of the five value labels exactly as the dialog showed them.
struct PropertiesSeen {
    std::string filename, filesize, entities, brushes, worldspawn;
};

// Shows the properties of the map in the window's only row; what the dialog showed, if it opened.
std::optional<PropertiesSeen> Properties(Window& t, const std::string& map) {
    // The map is added before the action is triggered, so the row exists when the action looks for
    // it.
    t.w->FileList().Add(map);
    std::optional<PropertiesSeen> seen;
    t.prompts->onDialog = [&](QDialog& dialog) {
        auto* d = dynamic_cast<ui::MapPropertiesDialog*>(&dialog);
        // Any other dialog is answered as rejected with 0.
        if (!d) return 0;
        // The dialog opens only after the load has ended, so the window must no longer be busy.
        EXPECT_FALSE(t.w->IsBusy());
        seen = PropertiesSeen{d->filenameValue->text().toStdString(), d->fileSizeValue->text().toStdString(),
                              d->entityCountValue->text().toStdString(), d->brushCountValue->text().toStdString(),
                              d->worldspawnValue->text().toStdString()};
        d->okButton->click();
        return d->result();
    };
    t.Find<QAction>("mapPropertiesAction")->trigger();
    // The action starts a load as background work; "seen" stays empty if that load never led to
    // the dialog.
    uitest::WaitForWork(*t.w);
    return seen;
}

}  // namespace

TEST(MapProperties, ShowsTheFiveValues) {
    {
        Window t;
        const std::string empty = t.dir.Write("empty.map", "");
        const auto seen = Properties(t, empty);
        ASSERT_TRUE(seen);
        EXPECT_EQ(seen->filename, empty);
        // Even a zero-byte file is shown as "1KB".
        EXPECT_EQ(seen->filesize, "1KB");
        EXPECT_EQ(seen->entities, "0");
        EXPECT_EQ(seen->brushes, "0");
        EXPECT_EQ(seen->worldspawn, "false");
    }
    // RealMap gives no value when the map is absent, and the assert then stops the test.
    const auto batka = testsupport::RealMap("batka.map");
    ASSERT_TRUE(batka);
    Window t;
    const auto seen = Properties(t, batka->string());
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->filesize, "49KB");
    EXPECT_EQ(seen->entities, "5");
    EXPECT_EQ(seen->brushes, "100");
    EXPECT_EQ(seen->worldspawn, "true");
}

// A screen reader reads each value with what it is: "No. of entities: 2", not the caption alone.
TEST(MapProperties, ValuesAreReadWithTheirCurrentText) {
    testsupport::TempDir dir;
    const std::string path = dir.Write("a.map", "{\n\"classname\" \"worldspawn\"\n}\n{\n\"classname\" \"light\"\n}\n");
    velkor::MapFile map;
    map.LoadFile(path);
    // Built without a window and fed directly by ShowProperties, so no load or prompts take part.
    ui::MapPropertiesDialog d(nullptr);
    d.ShowProperties(map);
    struct Case {
        QWidget* label;
        QString name;
        QString value;
    };
    const Case cases[] = {
        {d.filenameValue, QStringLiteral("Filename"), QString::fromStdString(path)},
        {d.fileSizeValue, QStringLiteral("Filesize"), QStringLiteral("1KB")},
        {d.entityCountValue, QStringLiteral("No. of entities"), QStringLiteral("2")},
        {d.brushCountValue, QStringLiteral("No. of brushes"), QStringLiteral("0")},
        {d.worldspawnValue, QStringLiteral("Has worldspawn"), QStringLiteral("true")},
    };
    for (const Case& c : cases) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(c.label);
        ASSERT_NE(a, nullptr) << c.name.toStdString();
        // The accessible value is the label's text alone, while the name joins the caption, ": "
        // and the value, for example "No. of entities: 2".
        EXPECT_EQ(a->text(QAccessible::Value), c.value);
        EXPECT_EQ(a->text(QAccessible::Name), c.name + QStringLiteral(": ") + c.value);
    }
}

TEST(MapProperties, AFailedOrAbortedLoadOpensNoDialog) {
    Window t;
    t.w->FileList().Add(t.Map("gone.map"));
    // The file is deleted after being listed, so the load fails once the action runs.
    std::filesystem::remove(t.dir.path() / "gone.map");
    t.prompts->onDialog = [](QDialog&) { return 0; };
    t.Find<QAction>("mapPropertiesAction")->trigger();
    uitest::WaitForWork(*t.w);
    // onDialog would record any dialog in "dialogs"; none may open, and no message box is shown
    // either.
    EXPECT_EQ(t.prompts->dialogs.size(), 0u);
    EXPECT_EQ(t.w->StatusText(), "Aborted...");
    EXPECT_TRUE(t.prompts->shown.empty());
    EXPECT_FALSE(t.w->IsBusy());

    Window u;
    u.w->show();
    testsupport::SteppingClock clock;  // a percentage shown at every check point of the load
    bool busyWhileLoading = false;
    // A zero-delay timer fires on the first event-loop pass, which comes inside WaitForWork while
    // the large map loads, so it sees the busy state and clicks Abort mid-load.
    QTimer::singleShot(0, u.w.get(), [&] {
        busyWhileLoading = u.w->IsBusy() && !u.Find<QPushButton>("convertButton")->isEnabled();
        u.Find<QPushButton>("abortButton")->click();
    });
    // The aborted load opens no dialog, so Properties returns no value.
    EXPECT_FALSE(Properties(u, LargeMap(u.dir)));
    EXPECT_TRUE(busyWhileLoading);
    EXPECT_EQ(u.w->StatusText(), "Aborted...");
    EXPECT_FALSE(u.w->IsBusy());
    EXPECT_TRUE(u.Find<QPushButton>("convertButton")->isEnabled());
    // After the abort the progress bar is back to 0.
    EXPECT_EQ(u.Find<QProgressBar>("progressBar")->value(), 0);
}

// The setting for the classic reader only applies to what the window loads, and is kept for the next start.
TEST(MapProperties, ClassicOnlyRefusesTheEditorsFormsAndIsRemembered) {
    // One brush in the brushDef form; the default reader counts it as a brush.
    const std::string brushDef =
        "{\n\"classname\" \"worldspawn\"\n{\nbrushDef\n{\n"
        "( 0 0 64 ) ( 64 0 64 ) ( 0 64 64 ) ( ( 0.0078125 0 0 ) ( 0 0.0078125 0 ) ) common/caulk 0 0 0\n"
        "( 0 0 0 ) ( 0 64 0 ) ( 64 0 0 ) ( ( 0.0078125 0 0 ) ( 0 0.0078125 0 ) ) common/caulk 0 0 0\n"
        "( 0 0 0 ) ( 0 0 64 ) ( 64 0 0 ) ( ( 0.0078125 0 0 ) ( 0 0.0078125 0 ) ) common/caulk 0 0 0\n"
        "}\n}\n}\n";
    Window t;
    ASSERT_FALSE(t.Find<QAction>("classicOnlyAction")->isChecked());
    const auto seen = Properties(t, t.dir.Write("primitives.map", brushDef));
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->brushes, "1");

    // Turns ClassicOnly on; the same row is then loaded again and the load is refused with
    // "Aborted...".
    t.Find<QAction>("classicOnlyAction")->trigger();
    t.prompts->onDialog = [](QDialog&) { return 0; };
    t.Find<QAction>("mapPropertiesAction")->trigger();
    uitest::WaitForWork(*t.w);
    EXPECT_EQ(t.w->StatusText(), "Aborted...");
    EXPECT_EQ(t.settings->GetSetting("Settings", "ClassicOnly", ""), "1");

    // A second window built over the same settings object shows the action checked after Load,
    // which proves the choice was stored.
    Window u(false);
    u.settings = t.settings;
    u.w = std::make_unique<ui::MainWindow>(u.settings, u.prompts, u.folder);
    u.w->Load();
    EXPECT_TRUE(u.Find<QAction>("classicOnlyAction")->isChecked());
}

TEST(About, ShowsTheGeneratedVersionAndTheWordSize) {
    Window t;
    std::string product, platform, caption;
    t.prompts->onDialog = [&](QDialog& dialog) {
        auto& d = dynamic_cast<ui::AboutDialog&>(dialog);
        caption = d.windowTitle().toStdString();
        product = d.productHeading->text().toStdString();
        platform = d.platformLabel->text().toStdString();
        EXPECT_FALSE(d.copyrightLabel->text().isEmpty());
        EXPECT_FALSE(d.descriptionLabel->text().isEmpty());
        EXPECT_EQ(d.productPicture->toolTip(), QStringLiteral("Sjek it out!"));
        // Emits linkActivated with the link's "tag" property, as a click on the link would; the
        // window records what it opened in t.opened.
        emit d.contactLink->linkActivated(d.contactLink->property("tag").toString());
        d.okButton->click();
        return d.result();
    };
    t.Find<QAction>("aboutAction")->trigger();
    EXPECT_EQ(caption, "About Duvra :::");
    EXPECT_EQ(product, "Duvra ::: 2.0 (build 1)");
    // The word size comes from the pointer size, so a 64-bit build reads "For 64-bit platforms".
    EXPECT_EQ(platform, "For " + std::to_string(sizeof(void*) * 8) + "-bit platforms");
    EXPECT_EQ(t.opened, std::vector<std::string>{ui::AboutDialog::kContact});
}

// ---------------------------------------------------------------------------------------------------------
// Substitution lists

namespace {

// Answers the pair dialogs in turn: the two names typed and OK, or Cancel for nothing.
struct PairAnswers {
    // Answers are taken front first; an empty queue or an empty entry means Cancel.
    std::deque<std::optional<std::pair<std::string, std::string>>> pairs;
    std::vector<std::string> seen;  // title, labels and fields as shown
    int Run(QDialog& dialog) {
        auto& d = dynamic_cast<ui::SubstitutionPairDialog&>(dialog);
        // Each dialog is recorded as title|first label|second label|first field|second field,
        // before any answer is typed.
        seen.push_back(d.windowTitle().toStdString() + "|" + d.nameLabels[0]->text().toStdString() + "|" +
                       d.nameLabels[1]->text().toStdString() + "|" + d.firstNameEdit->text().toStdString() + "|" +
                       d.secondNameEdit->text().toStdString());
        auto next = pairs.empty() ? std::nullopt : pairs.front();
        if (!pairs.empty()) pairs.pop_front();
        if (!next) {
            d.cancelButton->click();
        } else {
            d.firstNameEdit->setText(QString::fromStdString(next->first));
            d.secondNameEdit->setText(QString::fromStdString(next->second));
            d.okButton->click();
        }
        return d.result();
    }
};

// One entry per list row, as first column "=" second column.
std::vector<std::string> Rows(const ui::SubstitutionListDialog& d) {
    std::vector<std::string> rows;
    for (int i = 0; i < d.pairList->topLevelItemCount(); ++i)
        rows.push_back(d.pairList->topLevelItem(i)->text(0).toStdString() + "=" + d.pairList->topLevelItem(i)->text(1).toStdString());
    return rows;
}

}  // namespace

TEST(SubstitutionLists, PairDialogRefusesEmptyAndEqualNames) {
    auto prompts = std::make_shared<uitest::ScriptedPrompts>();
    ui::SubstitutionPairDialog d(nullptr, prompts);
    // Prepared once; each case below refills the two fields and clicks OK on the same dialog.
    d.Prepare("", "", "Add substitution", "Model");
    const struct {
        const char* a;
        const char* b;
        const char* message;
    } cases[] = {{" ", "b", "You must specify both fields."},
                 {"a", "", "You must specify both fields."},
                 {"foo", "foo", "Fields can't be the same."},
                 // The list holds names in lower case: these two would be one name.
                 {"Foo", "foo", "Fields can't be the same."},
                 {"Foo", "fool", nullptr}};
    for (const auto& c : cases) {
        prompts->shown.clear();
        // The result is reset before each click, so Accepted can only come from this click.
        d.setResult(0);
        d.firstNameEdit->setText(QString::fromLatin1(c.a));
        d.secondNameEdit->setText(QString::fromLatin1(c.b));
        d.okButton->click();
        if (c.message) {
            ASSERT_EQ(prompts->Texts(), std::vector<std::string>{c.message}) << c.a;
            // A refusal shows an information box and leaves the dialog open with result 0.
            EXPECT_EQ(prompts->shown[0].style.icon, MessageIcon::Information);
            EXPECT_EQ(d.result(), 0) << c.a;
        } else {
            EXPECT_TRUE(prompts->shown.empty());
            EXPECT_EQ(d.result(), QDialog::Accepted);
        }
    }
}

TEST(SubstitutionLists, EditingThroughTheMenuRewritesTheListOnOkOnly) {
    Window t;
    const std::string list = t.folder + "/models.txt";
    // CRLF lines: a comment, a pair followed by a trailing comment, a line without a tab, and a
    // plain pair; only the two pairs become rows, lower-cased and without the trailing comment.
    const std::string original = "// mine\r\nModels/Red.md3\tmodels/blue.md3 // swap\r\nno tab here\r\nx\ty\r\n";
    // Written in binary mode so the "\r\n" bytes stay exact for the byte-for-byte comparison.
    std::ofstream(list, std::ios::binary) << original;
    PairAnswers answers;

    // Cancel writes nothing, whatever was changed.
    t.prompts->onDialog = [&](QDialog& dialog) {
        if (dialog.objectName() == QLatin1String("substitutionPairDialog")) return answers.Run(dialog);
        auto& d = dynamic_cast<ui::SubstitutionListDialog&>(dialog);
        EXPECT_EQ(d.pairList->headerItem()->text(0), QStringLiteral("Model A"));
        EXPECT_EQ(Rows(d), (std::vector<std::string>{"models/red.md3=models/blue.md3", "x=y"}));
        answers.pairs = {std::pair{"a", "b"}};
        d.addButton->click();
        d.cancelButton->click();
        return d.result();
    };
    t.Find<QAction>("modelListAction")->trigger();
    // Cancel left the file byte for byte as it was, although a pair had been added.
    EXPECT_EQ(testsupport::ReadFile(list), original);

    // Add (one cancelled), edit by Enter, remove after the question, then OK.
    t.prompts->onDialog = [&](QDialog& dialog) {
        if (dialog.objectName() == QLatin1String("substitutionPairDialog")) return answers.Run(dialog);
        auto& d = dynamic_cast<ui::SubstitutionListDialog&>(dialog);
        // Names typed with capitals are listed, and written, in lower case, as names read from the list are.
        answers.pairs = {std::nullopt, std::pair{"Flag_A", "flag_b"}, std::pair{"X2", "Acc_Test/Red_Wall"}};
        d.addButton->click();  // cancelled
        d.addButton->click();
        // The added row becomes the current one, with its names lower-cased.
        EXPECT_EQ(d.pairList->currentItem()->text(0), QStringLiteral("flag_a"));
        // Rows are now red, x and flag_a, since the new row was appended; Enter on row 1 opens the
        // edit dialog prefilled with "x" and "y".
        d.pairList->setCurrentItem(d.pairList->topLevelItem(1));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(d.pairList, &enter);
        d.pairList->setCurrentItem(d.pairList->topLevelItem(0));
        // One answer per remove question: the first removal is cancelled, the second goes ahead.
        t.prompts->answers = {MessageAnswer::Cancel, MessageAnswer::Ok};
        d.removeButton->click();  // cancelled
        d.removeButton->click();
        // The question joins the pair's two names with "-".
        EXPECT_EQ(t.prompts->shown.back().text,
                  "Are you sure you want to remove \"models/red.md3-models/blue.md3\" from the list?");
        EXPECT_EQ(t.prompts->shown.back().style, (MessageStyle{MessageButtons::OkCancel, MessageIcon::Question}));
        EXPECT_EQ(Rows(d), (std::vector<std::string>{"x2=acc_test/red_wall", "flag_a=flag_b"}));
        d.okButton->click();
        return d.result();
    };
    t.Find<QAction>("modelListAction")->trigger();
    // seen[0] is the Add of the first trigger, then come the cancelled Add, the second Add and, at
    // index 3, the edit of x=y.
    EXPECT_EQ(answers.seen[1], "Add substitution|Model A|Model B||");
    EXPECT_EQ(answers.seen[3], "Edit substitution|Model A|Model B|x|y");
    const std::string header = "// Duvra ::: 2.0 (build 1) by Velkor and Duvra developers\r\n"
                               "// Delimite items with one tab\r\n//\r\n//\r\n";
    // The rewrite starts with a four-line comment header, drops the file's old comment and
    // unlisted lines, and ends every line with CRLF.
    EXPECT_EQ(testsupport::ReadFile(list), header + "x2\tacc_test/red_wall\r\nflag_a\tflag_b\r\n");

    // OK without changes rewrites the list as it is; removing every row leaves the header.
    t.prompts->onDialog = [&](QDialog& dialog) {
        auto& d = dynamic_cast<ui::SubstitutionListDialog&>(dialog);
        d.okButton->click();
        return d.result();
    };
    t.Find<QAction>("modelListAction")->trigger();
    EXPECT_EQ(testsupport::ReadFile(list), header + "x2\tacc_test/red_wall\r\nflag_a\tflag_b\r\n");
    t.prompts->onDialog = [&](QDialog& dialog) {
        auto& d = dynamic_cast<ui::SubstitutionListDialog&>(dialog);
        // Two answers only: the third remove finds an empty list and asks nothing, and Edit with
        // no row does nothing.
        t.prompts->answers = {MessageAnswer::Ok, MessageAnswer::Ok};
        d.removeButton->click();
        d.removeButton->click();
        d.removeButton->click();  // empty: nothing
        d.editButton->click();
        d.okButton->click();
        return d.result();
    };
    t.Find<QAction>("modelListAction")->trigger();
    EXPECT_EQ(testsupport::ReadFile(list), header);
}

TEST(Dialogs, EveryControlHasItsNameAndEveryActionableOneAnAccessibleName) {
    auto prompts = std::make_shared<uitest::ScriptedPrompts>();
    ui::MapPropertiesDialog properties(nullptr);
    ui::AboutDialog about(nullptr);
    ui::SubstitutionPairDialog pair(nullptr, prompts);
    // Prepared so the pair dialog's labels and fields hold their texts before the names are
    // checked.
    pair.Prepare("", "", "Add substitution", "Model");
    ui::SubstitutionListDialog lists(nullptr, prompts);
    const struct {
        QDialog* dialog;
        std::vector<const char*> names;
    } dialogs[] = {
        {&properties,
         {"valuesFrame", "filenameLabel", "filenameValue", "fileSizeValue", "entityCountValue", "brushCountValue",
          "worldspawnValue", "okButton"}},
        {&about,
         {"productHeading", "descriptionArea", "pictureFrame", "productPicture", "descriptionLabel", "platformLabel",
          "copyrightLabel", "contactLink", "licenceLabel", "creditsSeparator", "creditsHeading", "creditsArea",
          "creditsLabel", "buttonSeparator", "okButton"}},
        {&pair, {"firstNameLabel", "secondNameLabel", "firstNameEdit", "secondNameEdit", "okButton", "cancelButton"}},
        {&lists,
         {"pairsFrame", "pairList", "addButton", "editButton", "removeButton", "buttonSeparator", "okButton",
          "cancelButton"}},
    };
    for (const auto& d : dialogs) {
        // The dialog's object name goes into each failure message, so a missing control is traced
        // to its dialog.
        const std::string dialog = d.dialog->objectName().toStdString();
        for (const char* name : d.names)
            EXPECT_NE(d.dialog->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << dialog << " " << name;
        for (QWidget* w : d.dialog->findChildren<QWidget*>()) {
            // Only buttons, line edits and tree widgets must carry an accessible name; labels and
            // frames are not checked here.
            const bool actionable = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                                    qobject_cast<QTreeWidget*>(w);
            if (actionable) {
                EXPECT_FALSE(w->accessibleName().isEmpty()) << dialog << " " << w->objectName().toStdString();
            }
        }
    }
}
