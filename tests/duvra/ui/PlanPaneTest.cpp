// The plan pane: loads off the window's thread, redraws from its cache while options change, shows errors in
// place, zooms about the cursor and fits; the merged view shows every entry.
#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QMouseEvent>
#include <QProgressBar>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <atomic>
#include <filesystem>

#include "UiTestSupport.h"
#include "duvra/ui/OriginEdit.h"
#include "duvra/ui/PlanPane.h"
#include "velkor/io/MapFile.h"
#include "velkor/model/Brushes.h"
#include "velkor/model/Entity.h"
#include "velkor/model/Keys.h"

using duvra::plan::PlanShapes;
using duvra::ui::PlanPane;
using duvra::ui::PlanView;
using uitest::Window;
using Control = std::shared_ptr<velkor::OperationControl>;

namespace {

// Runs the window's events until the pane has no load running and shows the picture of the latest change.
void WaitForPlan(PlanPane& pane) {
    QTRY_VERIFY_WITH_TIMEOUT(!pane.Loading() && !pane.Drawing(), 60000);
}

std::string Box(int x0, int y0, int x1, int y1) {
    const auto p = [](int x, int y, int z) {
        return "( " + std::to_string(x) + ' ' + std::to_string(y) + ' ' + std::to_string(z) + " )";
    };
    const auto face = [](const std::string& a, const std::string& b, const std::string& c) {
        return a + ' ' + b + ' ' + c + " common/caulk 0 0 0 0.5 0.5 0 0 0\n";
    };
    return "{\n" + face(p(x0, y0, 0), p(x0, y1, 0), p(x0, y0, 64)) +
           face(p(x1, y0, 0), p(x1, y0, 64), p(x1, y1, 0)) + face(p(x0, y0, 0), p(x0, y0, 64), p(x1, y0, 0)) +
           face(p(x0, y1, 0), p(x1, y1, 0), p(x0, y1, 64)) + face(p(x0, y0, 0), p(x1, y0, 0), p(x0, y1, 0)) +
           face(p(x0, y0, 64), p(x0, y1, 64), p(x1, y0, 64)) + "}\n";
}

// A level of one box with a red flag on it.
std::string Level(const Window& t, const std::string& name, int x0, int x1) {
    return t.dir.Write(name, "{\n\"classname\" \"worldspawn\"\n" + Box(x0, 0, x1, 256) +
                                 "}\n{\n\"classname\" \"team_CTF_redflag\"\n\"origin\" \"" +
                                 std::to_string(x0 + 32) + " 128 80\"\n}\n");
}

// Counts the loads and reads as the program does.
struct CountedLoads {
    std::shared_ptr<std::atomic<int>> count = std::make_shared<std::atomic<int>>(0);
    explicit CountedLoads(PlanPane& pane) {
        pane.Load = [count = count](const std::string& path, bool classicOnly, const Control& control) {
            ++*count;
            return PlanPane::LoadGeometry(path, classicOnly, control);
        };
    }
    int operator()() const { return count->load(); }
};

}  // namespace

// The selected entry's map shows once its load has ended, with the load's progress bar gone; typing an angle
// turns what is drawn without reading the map again, and selecting the entry again reads nothing either.
TEST(PlanPane, ShowsTheEntryAndRedrawsOptionChangesFromItsCache) {
    Window t;
    PlanPane& pane = t.w->Plan();
    const CountedLoads loads(pane);
    t.w->FileList().Add(Level(t, "a.map", 0, 512));
    WaitForPlan(pane);
    EXPECT_EQ(loads(), 1);
    EXPECT_TRUE(pane.progress->isHidden());
    EXPECT_TRUE(pane.errorLabel->isHidden());
    ASSERT_EQ(pane.planView->Shapes().size(), 1U);
    const PlanShapes before = pane.planView->Shapes()[0];
    EXPECT_FALSE(before.brushFaces.empty());
    ASSERT_EQ(before.marks.size(), 1U);
    EXPECT_EQ(before.bounds, QRectF(0, 0, 512, 256));
    EXPECT_TRUE(
        pane.planView->accessibleDescription().startsWith(QStringLiteral("Top view of entry 1, 1 brush")));

    t.Find<QCheckBox>("rotateCheck")->setChecked(true);
    t.Find<QLineEdit>("rotateDegreesEdit")->setFocus();
    t.Find<QLineEdit>("rotateDegreesEdit")->selectAll();
    QTest::keyClicks(t.Find<QLineEdit>("rotateDegreesEdit"), QStringLiteral("90"));
    WaitForPlan(pane);
    const PlanShapes turned = pane.planView->Shapes()[0];
    // Turned clockwise about the origin: x from 0 to 256, y from -512 to 0.
    EXPECT_NEAR(turned.bounds.left(), 0, 1e-6);
    EXPECT_NEAR(turned.bounds.right(), 256, 1e-6);
    EXPECT_NEAR(turned.bounds.top(), -512, 1e-6);
    EXPECT_FALSE(pane.Loading());
    EXPECT_EQ(loads(), 1);

    t.w->FileList().Add(t.Map("b.map"));
    WaitForPlan(pane);
    // Zoomed in on one entry, the view shows the next one whole.
    pane.planView->ZoomAbout(QPointF(10, 10), 4);
    EXPECT_FALSE(pane.planView->Fitted());
    t.w->FileList().SelectRow(1);
    t.w->SelectionChanged();
    EXPECT_FALSE(pane.Loading());
    WaitForPlan(pane);
    EXPECT_EQ(loads(), 2);
    EXPECT_TRUE(pane.planView->Fitted());
}

// A map that changed on disk is read again; the classic-only setting reads it again too, and so does a
// removed entry's map when it is added again.
TEST(PlanPane, ReadsAMapAgainWhenItsFileOrTheReadingChanges) {
    Window t;
    PlanPane& pane = t.w->Plan();
    const CountedLoads loads(pane);
    const std::string path = Level(t, "a.map", 0, 512);
    t.w->FileList().Add(path);
    WaitForPlan(pane);
    Level(t, "a.map", 0, 1024);  // another size
    pane.Refresh();
    WaitForPlan(pane);
    EXPECT_EQ(loads(), 2);
    EXPECT_EQ(pane.planView->Shapes()[0].bounds.width(), 1024);
    t.Find<QAction>("classicOnlyAction")->setChecked(true);
    WaitForPlan(pane);
    EXPECT_EQ(loads(), 3);

    // A removed entry's map is forgotten: added again, it is read again.
    t.prompts->answers.push_back(duvra::MessageAnswer::Yes);
    t.w->FileList().Remove(1);
    EXPECT_TRUE(pane.planView->Shapes().empty());
    t.w->FileList().Add(path);
    WaitForPlan(pane);
    EXPECT_EQ(loads(), 4);
}

// A map that cannot be read says why in the pane, with no message box; the next good entry clears it.
TEST(PlanPane, ABrokenMapShowsItsErrorInThePane) {
    Window t;
    PlanPane& pane = t.w->Plan();
    t.w->FileList().Add(t.dir.Write("broken.map", "{\n\"classname\" \"worldspawn\"\n{\n( 0 0 0 ) ( 1 0\n"));
    WaitForPlan(pane);
    EXPECT_FALSE(pane.errorLabel->isHidden());
    EXPECT_TRUE(pane.errorLabel->text().startsWith(QStringLiteral("Cannot load ")))
        << pane.errorLabel->text().toStdString();
    EXPECT_TRUE(pane.errorLabel->text().contains(QStringLiteral("broken.map")));
    EXPECT_TRUE(pane.planView->Shapes().empty());
    EXPECT_TRUE(t.prompts->shown.empty());

    t.w->FileList().Add((t.dir.path() / "missing.map").string());
    WaitForPlan(pane);
    EXPECT_FALSE(pane.errorLabel->isHidden());

    t.w->FileList().Add(Level(t, "good.map", 0, 512));
    WaitForPlan(pane);
    EXPECT_TRUE(pane.errorLabel->isHidden());
    EXPECT_EQ(pane.planView->Shapes().size(), 1U);
}

// An error names the map once, wraps within the pane however long its path, and is read by assistive tools
// as it reads on screen (they read only "Plan error"); copied, it is the text without the breaks that let it wrap.
TEST(PlanPane, AnErrorNamesTheMapOnceWrapsAndIsReadAloud) {
    Window t;
    t.w->resize(900, 600);
    t.w->show();
    PlanPane& pane = t.w->Plan();
    const std::string deep = (t.dir.path() / "a-folder-with-a-rather-long-name-for-its-maps" /
                              "and-another-one-below-it-that-is-just-as-long")
                                 .string();
    const struct {
        const char* what;
        std::string path;
    } cases[] = {
        {"missing", deep + "/missing.map"},
        {"broken", t.dir.Write("broken.map", "{\n\"classname\" \"worldspawn\"\n{\n( 0 0 0 ) ( 1 0\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        t.w->FileList().Add(c.path);
        WaitForPlan(pane);
        QApplication::processEvents();  // the layout
        ASSERT_FALSE(pane.errorLabel->isHidden());
        const QString path = QString::fromStdString(c.path);
        const QString text = pane.errorLabel->accessibleName();
        EXPECT_TRUE(text.startsWith(QStringLiteral("Cannot load ") + path + QStringLiteral(": "))) << text.toStdString();
        EXPECT_EQ(text.count(path), 1) << text.toStdString();
        QString shown = pane.errorLabel->text();
        EXPECT_EQ(shown.remove(QChar(0x200B)), text);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(pane.errorLabel);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->text(QAccessible::Name), text);
        EXPECT_EQ(accessible->text(QAccessible::Description), QStringLiteral("Plan error"));
        // Within the pane, on as many lines as it takes.
        EXPECT_LE(pane.errorLabel->geometry().right(), pane.width());
        EXPECT_GE(pane.errorLabel->height(), pane.errorLabel->heightForWidth(pane.errorLabel->width()));
        if (c.path.size() > 100) {
            EXPECT_GT(pane.errorLabel->height(), 2 * pane.errorLabel->fontMetrics().height());
        }
        QGuiApplication::clipboard()->clear();
        auto* copy = pane.errorLabel->findChild<QAction*>(QStringLiteral("planErrorCopy"));
        ASSERT_NE(copy, nullptr);
        copy->trigger();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
    }
}

// A load that is still running when the selection moves on is dropped, and the window closes while a load
// runs by aborting it.
TEST(PlanPane, SelectionChangesAndCloseWhileALoadRuns) {
    auto t = std::make_unique<Window>();
    PlanPane& pane = t->w->Plan();
    const std::string slow = Level(*t, "slow.map", 0, 512);
    const std::string quick = Level(*t, "quick.map", 1024, 2048);
    // The slow map's load runs until it is aborted.
    auto started = std::make_shared<std::atomic<bool>>(false);
    pane.Load = [slow, started](const std::string& path, bool classicOnly, const Control& control) {
        if (path == slow) {
            *started = true;
            while (!control->Cancelled()) std::this_thread::yield();
            throw std::runtime_error("aborted");
        }
        return PlanPane::LoadGeometry(path, classicOnly, control);
    };
    t->w->FileList().Add(quick);
    WaitForPlan(pane);
    t->w->FileList().Add(slow);
    EXPECT_TRUE(pane.Loading());
    EXPECT_FALSE(pane.progress->isHidden());
    t->w->FileList().SelectRow(1);
    t->w->SelectionChanged();
    WaitForPlan(pane);
    ASSERT_EQ(pane.planView->Shapes().size(), 1U);
    EXPECT_EQ(pane.planView->Shapes()[0].bounds.left(), 1024);
    EXPECT_TRUE(pane.errorLabel->isHidden());  // the aborted load left no error behind

    *started = false;
    t->w->FileList().SelectRow(2);
    t->w->SelectionChanged();
    ASSERT_TRUE(pane.Loading());
    QTRY_VERIFY_WITH_TIMEOUT(started->load(), 60000);
    t.reset();  // joins the aborted load
}

// Closing the window while the loader's geometry pass runs on a large level: the pass stops at its next check
// point, so the close does not wait for it. The pass here is as long as a thousand large levels: a pass that
// did not stop would hold the close for the test's whole time limit.
TEST(PlanPane, CloseDuringTheGeometryPass) {
    auto t = std::make_unique<Window>();
    PlanPane& pane = t->w->Plan();
    auto entities = std::make_shared<velkor::Entities>();
    {
        auto level = velkor::CreateMapFile();
        level->LoadFile(Level(*t, "box.map", 0, 512));
        const auto world = level->GetWorldspawn();
        auto copy = entities->Add();
        copy->Keys()->Add("classname", "worldspawn");
        for (int i = 0; i < 20000; ++i) copy->Brushes()->AddSilent(world->Brushes()->Item(1));
    }
    auto inPass = std::make_shared<std::atomic<int>>(0);
    pane.Load = [entities, inPass](const std::string&, bool, const Control& control) {
        duvra::plan::MapGeometry last;
        for (int round = 0; round < 1000; ++round) {
            last = duvra::plan::GeometryOf(*entities, control.get());
            ++*inPass;
        }
        return last;
    };
    t->w->FileList().Add(Level(*t, "a.map", 0, 512));
    ASSERT_TRUE(pane.Loading());
    QTRY_VERIFY_WITH_TIMEOUT(inPass->load() > 0, 60000);
    t.reset();  // joins the stopped pass
    EXPECT_LT(inPass->load(), 1000);
}

// A change while the placement of the one before still runs: the window goes on taking keys, the last picture
// stays until the new one is ready, and the placement the newer change overtook gives up and is never shown.
TEST(PlanPane, AChangeOvertakingARunningPlacementDropsIt) {
    Window t;
    PlanPane& pane = t.w->Plan();
    t.w->FileList().Add(Level(t, "a.map", 0, 512));
    WaitForPlan(pane);
    const QImage before = pane.planView->Picture();
    ASSERT_FALSE(before.isNull());

    // The first placement after this runs until a newer change overtakes it, as a long one would.
    auto placements = std::make_shared<std::atomic<int>>(0);
    auto gaveUp = std::make_shared<std::atomic<bool>>(false);
    pane.PlacementStarted = [placements, gaveUp](const std::function<bool()>& overtaken) {
        if (++*placements > 1) return;
        while (!overtaken()) std::this_thread::yield();
        *gaveUp = true;
    };
    QSignalSpy shown(pane.planView, &PlanView::PictureShown);
    t.Find<QCheckBox>("rotateCheck")->setChecked(true);
    QTRY_COMPARE_WITH_TIMEOUT(placements->load(), 1, 60000);
    EXPECT_TRUE(pane.Drawing());
    EXPECT_EQ(pane.planView->Picture(), before);
    EXPECT_EQ(pane.planView->Shapes()[0].bounds, QRectF(0, 0, 512, 256));
    t.Find<QLineEdit>("rotateDegreesEdit")->setFocus();
    t.Find<QLineEdit>("rotateDegreesEdit")->selectAll();
    QTest::keyClicks(t.Find<QLineEdit>("rotateDegreesEdit"), QStringLiteral("90"));
    WaitForPlan(pane);
    EXPECT_TRUE(gaveUp->load());
    // Only the last change was drawn: turned clockwise, x from 0 to 256, y from -512 to 0.
    EXPECT_EQ(shown.count(), 1);
    EXPECT_NEAR(pane.planView->Shapes()[0].bounds.top(), -512, 1e-6);
    EXPECT_NEAR(pane.planView->Shapes()[0].bounds.right(), 256, 1e-6);
    EXPECT_NE(pane.planView->Picture(), before);
}

// Closing the window while a placement runs: the placement is told to give up, and the close returns once it
// has, instead of waiting for the whole of it.
TEST(PlanPane, CloseDuringAPlacementReturnsAtOnce) {
    auto t = std::make_unique<Window>();
    PlanPane& pane = t->w->Plan();
    t->w->FileList().Add(Level(*t, "a.map", 0, 512));
    WaitForPlan(pane);
    auto running = std::make_shared<std::atomic<bool>>(false);
    auto gaveUp = std::make_shared<std::atomic<bool>>(false);
    pane.PlacementStarted = [running, gaveUp](const std::function<bool()>& overtaken) {
        *running = true;
        while (!overtaken()) std::this_thread::yield();
        *gaveUp = true;
    };
    pane.frontButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(running->load(), 60000);
    t.reset();  // stops and joins the placing thread
    EXPECT_TRUE(gaveUp->load());
}

// While the window is busy (a conversion) the pane reads nothing; a load running then is stopped, and what is
// missing is read once the window is free again.
TEST(PlanPane, ReadsNothingWhileTheWindowIsBusy) {
    Window t;
    PlanPane& pane = t.w->Plan();
    // The first load runs until it is stopped; later ones read the map.
    auto firstStarted = std::make_shared<std::atomic<bool>>(false);
    auto loads = std::make_shared<std::atomic<int>>(0);
    pane.Load = [firstStarted, loads](const std::string& path, bool classicOnly, const Control& control) {
        if (++*loads == 1) {
            *firstStarted = true;
            while (!control->Cancelled()) std::this_thread::yield();
            throw std::runtime_error("aborted");
        }
        return PlanPane::LoadGeometry(path, classicOnly, control);
    };
    t.w->FileList().Add(Level(t, "a.map", 1024, 2048));
    QTRY_VERIFY_WITH_TIMEOUT(firstStarted->load(), 60000);
    t.w->SetBusy(true);
    WaitForPlan(pane);  // the running load was stopped
    EXPECT_TRUE(pane.planView->Shapes().empty());
    EXPECT_TRUE(pane.errorLabel->isHidden());
    t.w->SelectionChanged();
    EXPECT_FALSE(pane.Loading());
    EXPECT_TRUE(pane.progress->isHidden());
    EXPECT_EQ(loads->load(), 1);

    t.w->SetBusy(false);
    EXPECT_TRUE(pane.Loading());
    WaitForPlan(pane);
    ASSERT_EQ(pane.planView->Shapes().size(), 1U);
    EXPECT_EQ(pane.planView->Shapes()[0].bounds.left(), 1024);
    EXPECT_EQ(loads->load(), 2);
}

// The merged view shows every entry in its own colour, each placed by its own options.
TEST(PlanPane, MergedViewShowsEveryEntry) {
    Window t;
    PlanPane& pane = t.w->Plan();
    t.w->FileList().Add(Level(t, "a.map", 0, 512));
    t.w->FileList().Add(Level(t, "b.map", 0, 512));
    t.Find<QCheckBox>("flipCheck")->setChecked(true);  // the second mirrored in x about 0
    WaitForPlan(pane);
    ASSERT_EQ(pane.planView->Shapes().size(), 1U);
    EXPECT_EQ(pane.planView->Shapes()[0].layer, 1);

    pane.mergedButton->click();
    WaitForPlan(pane);
    const auto& shapes = pane.planView->Shapes();
    ASSERT_EQ(shapes.size(), 2U);
    EXPECT_EQ(shapes[0].layer, 0);
    EXPECT_EQ(shapes[1].layer, 1);
    EXPECT_EQ(shapes[0].bounds, QRectF(0, 0, 512, 256));
    EXPECT_EQ(shapes[1].bounds, QRectF(-512, 0, 512, 256));
    EXPECT_TRUE(pane.planView->accessibleDescription().contains(QStringLiteral("all 2 entries")));

    pane.frontButton->click();
    WaitForPlan(pane);
    EXPECT_EQ(pane.CurrentView(), duvra::plan::View::front);
    EXPECT_EQ(pane.planView->Shapes()[0].bounds, QRectF(0, 0, 512, 80));  // the flag above the box
}

// Zooming with the wheel keeps the map point under the cursor where it is; the fit key brings the whole back.
TEST(PlanPane, WheelZoomsAboutTheCursorAndFitRestoresTheWhole) {
    PlanView view;
    view.resize(400, 300);
    PlanShapes square;
    square.brushFaces = {QPolygonF({QPointF(0, 0), QPointF(1000, 0), QPointF(1000, 1000), QPointF(0, 1000)})};
    square.bounds = QRectF(0, 0, 1000, 1000);
    view.Show({square});
    const QTransform fitted = view.ToPixels();
    EXPECT_TRUE(QRectF(0, 0, 400, 300).contains(fitted.mapRect(square.bounds)));

    for (const QPointF cursor : {QPointF(100, 80), QPointF(350, 260)}) {
        const QPointF under = view.ToPixels().inverted().map(cursor);
        QWheelEvent wheel(cursor, view.mapToGlobal(cursor), QPoint(), QPoint(0, 240), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&view, &wheel);
        const QPointF after = view.ToPixels().map(under);
        EXPECT_NEAR(after.x(), cursor.x(), 1e-6);
        EXPECT_NEAR(after.y(), cursor.y(), 1e-6);
    }
    EXPECT_GT(view.ToPixels().m11(), fitted.m11() * 1.5);
    EXPECT_FALSE(view.Fitted());

    for (const Qt::Key key : {Qt::Key_F, Qt::Key_Home}) {
        const auto mouse = [&view](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, view.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(&view, &event);
        };
        mouse(QEvent::MouseButtonPress, QPointF(200, 150), Qt::LeftButton);
        mouse(QEvent::MouseMove, QPointF(260, 190), Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, QPointF(260, 190), Qt::NoButton);
        EXPECT_NE(view.ToPixels(), fitted);
        QTest::keyClick(&view, key);
        EXPECT_EQ(view.ToPixels(), fitted);
        EXPECT_TRUE(view.Fitted());
    }
}

// Fit brings in the rotation cross-hair and the mirror plane with the level, however far off they lie (they
// were left off screen), and the view keeps them in while the user types the origin.
TEST(PlanPane, FitShowsTheRotationOriginAndTheMirrorPlane) {
    using Guide = PlanShapes::Guide;
    PlanView view;
    view.resize(400, 300);
    PlanShapes level;
    level.brushFaces = {QPolygonF({QPointF(0, 0), QPointF(1000, 0), QPointF(1000, 1000), QPointF(0, 1000)})};
    level.bounds = QRectF(0, 0, 1000, 1000);
    level.guides = {{Guide::Kind::rotation, QPointF(5000, -3000), std::nullopt},
                    {Guide::Kind::flip, QPointF(-4000, 0), QPointF(0, 1)}};
    view.Show({level});
    // The cross-hair's arms reach 11 pixels from its middle.
    const QRectF room = QRectF(view.rect()).adjusted(11, 11, -11, -11);
    EXPECT_TRUE(room.contains(view.ToPixels().map(QPointF(5000, -3000))));
    const double mirror = view.ToPixels().map(QPointF(-4000, 0)).x();
    EXPECT_GE(mirror, 0);
    EXPECT_LE(mirror, view.width());
    EXPECT_TRUE(QRectF(view.rect()).contains(view.ToPixels().mapRect(level.bounds)));

    Window t;
    t.w->show();
    PlanPane& pane = t.w->Plan();
    t.w->FileList().Add(Level(t, "a.map", 0, 512));
    WaitForPlan(pane);
    t.Find<QCheckBox>("rotateCheck")->setChecked(true);
    t.Find<duvra::ui::OriginEdit>("rotateOriginEdit")->Box(0)->setText(QStringLiteral("9000"));
    t.Find<QCheckBox>("flipCheck")->setChecked(true);
    t.Find<duvra::ui::OriginEdit>("flipOriginEdit")
        ->Box(1)
        ->setText(QStringLiteral("-7000"));      // mirrored in x: a plane x = 0
    t.Find<QRadioButton>("flipAxisY")->click();  // in y: the plane y = -7000
    WaitForPlan(pane);
    const QRectF shown(pane.planView->rect());
    EXPECT_TRUE(shown.contains(pane.planView->ToPixels().map(QPointF(9000, 0))));
    const double plane = pane.planView->ToPixels().map(QPointF(0, -7000)).y();
    EXPECT_GE(plane, 0);
    EXPECT_LE(plane, shown.height());
}

// Every control says what it is for, and the pane is in the window's Tab order.
TEST(PlanPane, ControlsAreNamedAndReachable) {
    Window t;
    PlanPane& pane = t.w->Plan();
    for (QWidget* w : std::initializer_list<QWidget*>{pane.topButton, pane.frontButton, pane.sideButton,
                                                      pane.mergedButton, pane.fitButton, pane.planView}) {
        SCOPED_TRACE(w->objectName().toStdString());
        EXPECT_FALSE(w->accessibleName().isEmpty());
        EXPECT_TRUE(w->focusPolicy() & Qt::TabFocus);
    }
    EXPECT_EQ(pane.topButton->accessibleName(), QStringLiteral("Plan view from above"));
    EXPECT_EQ(pane.mergedButton->accessibleName(), QStringLiteral("Show all entries merged"));
    EXPECT_EQ(pane.fitButton->accessibleName(), QStringLiteral("Fit whole map"));
    EXPECT_EQ(pane.objectName(), QStringLiteral("planPane"));
    EXPECT_EQ(pane.progress->objectName(), QStringLiteral("planProgress"));
    EXPECT_EQ(pane.errorLabel->objectName(), QStringLiteral("planError"));
    // Tab from the option pages' side reaches the plan's buttons before the target box.
    bool reached = false;
    for (QWidget* w = t.w->Options().nextInFocusChain(); w && w != t.Find<QLineEdit>("targetMapEdit");
         w = w->nextInFocusChain())
        reached = reached || w == pane.topButton;
    EXPECT_TRUE(reached);
}
