#include "duvra/ui/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <QDir>
#include <QFileInfo>

#include <chrono>
#include <filesystem>

#include "duvra/jobs/ConversionJob.h"
#include "duvra/jobs/FreedMemory.h"
#include "duvra/ui/CommandChannel.h"
#include "duvra/ui/Dialogs.h"
#include "velkor/io/MapFile.h"
#include "duvra/jobs/ProjectFormat.h"
#include "duvra/jobs/SystemRoutines.h"
#include "duvra/jobs/ProgramMessages.h"
#include "duvra/jobs/NumberText.h"
#include "duvra/jobs/TextEncoding.h"
#include "duvra/ui/ConversionReport.h"
#include "duvra/ui/Line3D.h"
#include "duvra/ui/OriginEdit.h"
#include "duvra/ui/Panel.h"
#include "duvra/ui/NumberValidator.h"
#include "duvra/ui/ValueLabel.h"
#include "velkor/model/Error.h"

namespace duvra::ui {

namespace msg = messages;

namespace {

QString Q(const std::string& s) { return QString::fromLocal8Bit(s); }
std::string S(const QString& s) { return s.toLocal8Bit().toStdString(); }
// Text that is only shown: the program's own (Windows-1252) and names, read as the log reads them.
QString Shown(const std::string& s) { return textencoding::ToQString(s); }

// The desktop theme's icon where it has one, else ours.
QIcon ThemeIcon(const char* themeName, const char* ours) {
    return QIcon::fromTheme(QString::fromLatin1(themeName), QIcon(QString::fromLatin1(ours)));
}

QIcon ListIcon(const QString& key) { return QIcon(QStringLiteral(":/icons/%1.svg").arg(key)); }

// The accessible name of a control with a caption: the caption without its mnemonic marks.
QString Accessible(QString caption) {
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return caption;
}

template <typename W>
W* Named(W* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

QCheckBox* CheckBox(QWidget* parent, const char* name, const QString& caption, const QString& tooltip = {}) {
    auto* box = Named(new QCheckBox(caption, parent), QString::fromLatin1(name));
    box->setAccessibleName(Accessible(caption));
    if (!tooltip.isEmpty()) box->setToolTip(tooltip);
    // The caption stands left of the box.
    box->setLayoutDirection(Qt::RightToLeft);
    return box;
}

// Lets the window process its input while the job works, at most every few milliseconds: notices may come after
// every brush and entity, far more often than a person can notice.
void PumpEvents() {
    using clock = std::chrono::steady_clock;
    static clock::time_point last{};
    const auto now = clock::now();
    if (now - last < std::chrono::milliseconds(8)) return;
    last = now;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

const QString kIconKeyRole = QStringLiteral("iconKey");

std::string ProjectFilter() {
    return msg::LoadMessage(msg::msgProjectFilter) + "|" + msg::LoadMessage(msg::msgAllFilesFilter);
}

}  // namespace

MainWindow::MainWindow(std::shared_ptr<SettingsStore> settings, std::shared_ptr<Prompts> prompts,
                 std::string programFolder, QWidget* parent)
    : QMainWindow(parent),
      settings_(std::move(settings)),
      prompts_(std::move(prompts)),
      programFolder_(std::move(programFolder)),
      objDuvraFile(std::make_unique<DuvraFile>()) {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/duvra.svg")));
    setAcceptDrops(true);
    BuildMenus();
    BuildToolbar();
    setCentralWidget(BuildCentral());
    BuildStatusBar();
    ConnectOptionHandlers();
    // The design size of the client area.
    resize(Twips(10095), Twips(6720));
    UpdateCaption(0);
}

MainWindow::~MainWindow() = default;

// ---------------------------------------------------------------------------------------------------------
// Building the window

void MainWindow::BuildMenus() {
    auto item = [](QMenu* menu, const char* name, const QString& caption, const QKeySequence& keys = {}) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        if (!keys.isEmpty()) a->setShortcut(keys);
        return a;
    };
    auto separator = [](QMenu* menu, const char* name) { menu->addSeparator()->setObjectName(QString::fromLatin1(name)); };

    mnuFile = Named(menuBar()->addMenu(QStringLiteral("&File")), QStringLiteral("mnuFile"));
    mnuNew = item(mnuFile, "mnuNew", QStringLiteral("&New"), QKeySequence(Qt::CTRL | Qt::Key_N));
    separator(mnuFile, "s1");
    mnuOpen = item(mnuFile, "mnuOpen", QStringLiteral("&Open..."), QKeySequence(Qt::CTRL | Qt::Key_O));
    mnuSave = item(mnuFile, "mnuSave", QStringLiteral("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuSaveAs = item(mnuFile, "mnuSaveAs", QStringLiteral("Save &as..."), QKeySequence(Qt::Key_F12));
    mnuRecentFiles0 = mnuFile->addSeparator();
    mnuRecentFiles0->setObjectName(QStringLiteral("mnuRecentFiles_0"));
    mnuRecentFiles0->setVisible(false);
    separator(mnuFile, "s2");
    // Maps in the forms of today's editors are read unless the user asks for the classic reader only.
    mnuClassicOnly = item(mnuFile, "mnuClassicOnly", QStringLiteral("Read &classic maps only"));
    mnuClassicOnly->setCheckable(true);
    mnuClassicOnly->setStatusTip(
        QStringLiteral("Refuse brush primitives and Valve 220 texture axes, as the classic map reader does"));
    separator(mnuFile, "s4");
    mnuExit = item(mnuFile, "mnuExit", QStringLiteral("E&xit"));

    // The list's commands, for the keyboard as well: the toolbar's own actions (BuildToolbar adds them).
    mnuMapfiles = Named(menuBar()->addMenu(QStringLiteral("&Mapfiles")), QStringLiteral("mnuMapfiles"));

    mnuSubLists = Named(menuBar()->addMenu(QStringLiteral("S&ubstitution lists")), QStringLiteral("mnuSubLists"));
    mnuTexturesShaders = item(mnuSubLists, "mnuTexturesShaders", QStringLiteral("Textures/shaders"));
    mnuModels = item(mnuSubLists, "mnuModels", QStringLiteral("Models"));

    mnuHelp = Named(menuBar()->addMenu(QStringLiteral("&Help")), QStringLiteral("mnuHelp"));
    mnuReadme = item(mnuHelp, "mnuReadme", QStringLiteral("&Readme"));
    mnuFixes = item(mnuHelp, "mnuFixes", QStringLiteral("&Fixes, todo's && history of Duvra"));
    separator(mnuHelp, "s3");
    mnuAbout = item(mnuHelp, "mnuAbout", QStringLiteral("About"));

    for (QMenu* menu : {mnuFile, mnuMapfiles, mnuSubLists, mnuHelp}) {
        menu->menuAction()->setObjectName(menu->objectName());
        for (QAction* a : menu->actions()) {
            if (!a->isSeparator()) a->setEnabled(CommandAvailable(a));
        }
    }
    connect(mnuNew, &QAction::triggered, this, [this] { NewProject(); });
    connect(mnuOpen, &QAction::triggered, this, [this] {
        if (IsBusy()) return;
        const auto path = ShowOpenDialog(ProjectFilter(), "dvr", objDuvraFile->Filename());
        if (path) OpenProject(*path);
    });
    connect(mnuSave, &QAction::triggered, this, [this] {
        if (!IsBusy()) SaveProject(objDuvraFile->Filename());
    });
    connect(mnuSaveAs, &QAction::triggered, this, [this] {
        if (!IsBusy()) SaveProject("");
    });
    connect(mnuExit, &QAction::triggered, this, &QWidget::close);
    connect(mnuClassicOnly, &QAction::toggled, this, [this](bool on) {
        settings_->SaveSetting("Settings", kClassicOnlySetting, on ? "1" : "0");
    });
    connect(mnuTexturesShaders, &QAction::triggered, this,
            [this] { ShowSubstitutionList("textures.txt", "Texture/shader"); });
    connect(mnuModels, &QAction::triggered, this, [this] { ShowSubstitutionList("models.txt", "Model"); });
    connect(mnuReadme, &QAction::triggered, this, [this] { OpenWithDesktop(HelpDocument("readme.html")); });
    connect(mnuFixes, &QAction::triggered, this, [this] { OpenWithDesktop(HelpDocument("fixes.html")); });
    connect(mnuAbout, &QAction::triggered, this, [this] { ShowAbout(); });
    mnuRecentFiles.push_back(mnuRecentFiles0);
}

const char* const MainWindow::kClassicOnlySetting = "ClassicOnly";

bool MainWindow::CommandAvailable(const QAction* action) const { return action != nullptr; }

void MainWindow::BuildToolbar() {
    Toolbar1 = Named(new QToolBar(QStringLiteral("Toolbar"), this), QStringLiteral("Toolbar1"));
    Toolbar1->setMovable(false);
    Toolbar1->setFloatable(false);
    Toolbar1->setIconSize(QSize(16, 16));
    Toolbar1->setAcceptDrops(true);
    Toolbar1->installEventFilter(this);
    Toolbar1->toggleViewAction()->setVisible(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    addToolBar(Qt::TopToolBarArea, Toolbar1);

    auto button = [this](const char* key, const QString& tooltip, const char* theme, const char* ours) {
        QAction* a = Toolbar1->addAction(ThemeIcon(theme, ours), tooltip);
        a->setObjectName(QString::fromLatin1(key));
        a->setToolTip(tooltip);
        a->setEnabled(CommandAvailable(a));
        connect(a, &QAction::triggered, this, [this, a] { Toolbar1_ButtonClick(a); });
        return a;
    };
    tbNew = button("New", QStringLiteral("New"), "document-new", ":/icons/new.svg");
    tbOpen = button("Open", QStringLiteral("Open"), "document-open", ":/icons/open.svg");
    tbSave = button("Save", QStringLiteral("Save"), "document-save", ":/icons/save.svg");
    Toolbar1->addSeparator();
    tbProperties = button("Properties", QStringLiteral("Properties of mapfile"), "document-properties",
                          ":/icons/properties.svg");
    Toolbar1->addSeparator();
    tbAddMapfile = button("AddMapfile", QStringLiteral("Add mapfile to list"), "list-add", ":/icons/add.svg");
    tbDelete = button("Delete", QStringLiteral("Delete mapfile from list"), "list-remove", ":/icons/remove.svg");
    // In the menu with mnemonics and shortcuts. Delete is the list's own key, so the item only names it.
    tbAddMapfile->setText(QStringLiteral("&Add mapfile to list..."));
    tbAddMapfile->setShortcut(QKeySequence(Qt::Key_Insert));
    tbProperties->setText(QStringLiteral("&Properties of mapfile"));
    tbProperties->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Return));
    tbDelete->setText(QStringLiteral("&Delete mapfile from list\tDel"));
    for (QAction* a : {tbAddMapfile, tbProperties, tbDelete}) mnuMapfiles->addAction(a);
    for (QAction* a : Toolbar1->actions()) {
        if (QWidget* w = Toolbar1->widgetForAction(a)) {
            w->setObjectName(QStringLiteral("Toolbar1_") + a->objectName());
            w->setAccessibleName(a->toolTip());
        }
    }
}

void MainWindow::Toolbar1_ButtonClick(QAction* action) {
    // Errors of the actions are the actions' own business; the toolbar goes on.
    try {
        const QString key = action->objectName();
        if (key.compare(QLatin1String("New"), Qt::CaseInsensitive) == 0) {
            NewProject();
        } else if (key.compare(QLatin1String("Open"), Qt::CaseInsensitive) == 0) {
            mnuOpen->trigger();
        } else if (key.compare(QLatin1String("Save"), Qt::CaseInsensitive) == 0) {
            mnuSave->trigger();
        } else if (key.compare(QLatin1String("Properties"), Qt::CaseInsensitive) == 0) {
            ShowMapProperties();
        } else if (key.compare(QLatin1String("AddMapfile"), Qt::CaseInsensitive) == 0) {
            AddMapFile("");
        } else if (key.compare(QLatin1String("Delete"), Qt::CaseInsensitive) == 0) {
            QKeyEvent up(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
            QCoreApplication::sendEvent(lv1, &up);
        }
    } catch (const std::exception&) {
    }
}

Panel* MainWindow::Heading(const char* name, const QString& caption) {
    auto* panel = Named(new Panel, QString::fromLatin1(name));
    QFont bold = font();
    bold.setBold(true);
    panel->CaptionFont(bold);
    panel->Caption(caption);
    panel->BackColor(palette().color(QPalette::Inactive, QPalette::Highlight));
    panel->ForeColor(palette().color(QPalette::Inactive, QPalette::HighlightedText));
    panel->setMinimumHeight(Twips(255));
    panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return panel;
}

QWidget* MainWindow::BuildCentral() {
    auto* central = new QWidget;
    central->setObjectName(QStringLiteral("central"));
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    Line3D2 = Named(new Line3D, QStringLiteral("Line3D2"));
    Line3D2->Line2Color(palette().color(QPalette::Button));
    column->addWidget(Line3D2);
    Panel5 = Heading("Panel5", QStringLiteral("Mapfiles for conversion"));
    column->addWidget(Panel5);

    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    middle->addWidget(BuildListSide(), 1);
    middle->addWidget(BuildOptionSide(), 0);
    column->addLayout(middle, 1);

    Line3D3 = Named(new Line3D, QStringLiteral("Line3D3"));
    column->addWidget(Line3D3);
    Panel6 = Heading("Panel6", QStringLiteral("Save final map to:"));
    column->addWidget(Panel6);

    Panel4 = Named(new Panel, QStringLiteral("Panel4"));
    Panel4->ShowCaption(false);
    Panel4->setMinimumHeight(Twips(570));
    auto* target = new QHBoxLayout(Panel4);
    target->setContentsMargins(Twips(80), Twips(120), Twips(200) - 1, Twips(120));
    target->setSpacing(Twips(100));
    txtTargetMap = Named(new QLineEdit, QStringLiteral("txtTargetMap"));
    txtTargetMap->setAccessibleName(QStringLiteral("Save final map to"));
    txtTargetMap->setAcceptDrops(false);  // a dragged file list belongs to the window
    cmdBrowse = Named(new QPushButton(QStringLiteral("&Browse")), QStringLiteral("cmdBrowse"));
    cmdBrowse->setAccessibleName(QStringLiteral("Browse"));
    target->addWidget(txtTargetMap, 1);
    target->addWidget(cmdBrowse, 0);
    column->addWidget(Panel4);
    connect(txtTargetMap, &QLineEdit::textChanged, this, [this](const QString& text) {
        objDuvraFile->TargetMapFile(S(text));
        MakeDirty();
    });
    connect(cmdBrowse, &QPushButton::clicked, this, [this] { cmdBrowse_Click(); });

    Line3D1 = Named(new Line3D, QStringLiteral("Line3D1"));
    column->addWidget(Line3D1);
    Panel7 = Heading("Panel7", QStringLiteral("Start conversion"));
    column->addWidget(Panel7);

    Panel1 = Named(new Panel, QStringLiteral("Panel1"));
    Panel1->ShowCaption(false);
    Panel1->setMinimumHeight(Twips(585));
    auto* buttons = new QHBoxLayout(Panel1);
    buttons->setContentsMargins(Twips(120), Twips(120), Twips(120), Twips(115));
    buttons->setSpacing(Twips(1800 - 120 - 1575));
    auto command = [this, buttons](const char* name, const QString& caption) {
        auto* b = Named(new QPushButton(caption, Panel1), QString::fromLatin1(name));
        b->setAccessibleName(Accessible(caption));
        b->setMinimumSize(Twips(1575), Twips(350));
        buttons->addWidget(b);
        return b;
    };
    cmdConvert = command("cmdConvert", QStringLiteral("&Convert"));
    cmdAbort = command("cmdAbort", QStringLiteral("&Abort"));
    cmdViewlog = command("cmdViewlog", QStringLiteral("&View log"));
    buttons->addStretch(1);
    cmdAbort->setEnabled(false);
    // Stays recognisable as clickable while the window shows the wait cursor.
    cmdAbort->setCursor(Qt::BusyCursor);
    column->addWidget(Panel1);
    connect(cmdConvert, &QPushButton::clicked, this, [this] { RunConversion(); });
    connect(cmdAbort, &QPushButton::clicked, this, [this] { cmdAbort_Click(); });
    connect(cmdViewlog, &QPushButton::clicked, this, [this] { cmdViewlog_Click(); });
    return central;
}

QWidget* MainWindow::BuildListSide() {
    Panel2 = Named(new Panel, QStringLiteral("Panel2"));
    Panel2->ShowCaption(false);
    auto* outer = new QVBoxLayout(Panel2);
    outer->setContentsMargins(Twips(90), Twips(135), Twips(120), Twips(60));
    lvPanel = Named(new Panel, QStringLiteral("lvPanel"));
    lvPanel->ShowCaption(false);
    lvPanel->BorderStyle(Panel::Sunken);
    outer->addWidget(lvPanel);
    auto* inner = new QVBoxLayout(lvPanel);
    inner->setContentsMargins(1, 1, 1, 1);

    lv1 = Named(new QTreeWidget, QStringLiteral("lv1"));
    lv1->setAccessibleName(QStringLiteral("Mapfiles for conversion"));
    lv1->setColumnCount(2);
    lv1->setHeaderLabels({QStringLiteral("Filename"), QStringLiteral("Size")});
    lv1->setRootIsDecorated(false);
    lv1->setItemsExpandable(false);
    lv1->setUniformRowHeights(true);
    lv1->setAllColumnsShowFocus(true);
    lv1->setSelectionMode(QAbstractItemView::SingleSelection);
    lv1->setSortingEnabled(false);
    lv1->setIconSize(QSize(24, 16));
    lv1->setFrameShape(QFrame::NoFrame);
    // The name column gives way so that the size stays in view; long paths lose their middle.
    lv1->header()->setStretchLastSection(false);
    lv1->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    lv1->header()->setSectionResizeMode(1, QHeaderView::Fixed);
    lv1->setColumnWidth(0, Twips(5000));
    lv1->setColumnWidth(1, Twips(1440));
    lv1->setTextElideMode(Qt::ElideMiddle);
    lv1->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    lv1->setDragEnabled(false);
    lv1->setAcceptDrops(true);
    lv1->viewport()->setAcceptDrops(true);
    lv1->installEventFilter(this);
    lv1->viewport()->installEventFilter(this);
    inner->addWidget(lv1);
    connect(lv1, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (fillingList_) return;
        if (const int index = SelectedIndex(); index > 0) ShowFileOptions(index);
        UpdateSelectionCommands();
        ShowOptionPage(currentPage_);
    });
    return Panel2;
}

QWidget* MainWindow::BuildOptionSide() {
    Panel3 = Named(new Panel, QStringLiteral("Panel3"));
    Panel3->ShowCaption(false);
    auto* layout = new QVBoxLayout(Panel3);
    layout->setContentsMargins(Twips(120), Twips(120), Twips(120), Twips(80));
    TabStrip1 = Named(new QTabWidget, QStringLiteral("TabStrip1"));
    TabStrip1->setAccessibleName(QStringLiteral("Options"));
    TabStrip1->setUsesScrollButtons(false);  // all three tabs in view
    TabStrip1->setElideMode(Qt::ElideNone);
    layout->addWidget(TabStrip1);
    Props[1] = BuildTeamPage();
    Props[2] = BuildRotationPage();
    Props[3] = BuildFlipPage();
    struct Tab {
        const char* caption;
        const char* tooltip;
    };
    const Tab tabs[] = {{"Team options", "Team options"}, {"Rotation", "Rotate a map"}, {"Flip", "Flip a map"}};
    for (int i = 1; i <= 3; ++i) {
        const Tab& tab = tabs[i - 1];
        TabStrip1->addTab(Props[static_cast<std::size_t>(i)], QString::fromLatin1(tab.caption));
        TabStrip1->setTabToolTip(i - 1, QString::fromLatin1(tab.tooltip));
    }
    connect(TabStrip1, &QTabWidget::currentChanged, this, [this](int index) { ShowOptionPage(index + 1); });
    // The option side keeps its width, wide enough for its tabs and controls; the list side takes the rest.
    Panel3->setFixedWidth(std::max(Twips(2940), Panel3->minimumSizeHint().width()));
    return Panel3;
}

Panel* MainWindow::BuildTeamPage() {
    auto* page = Named(new Panel, QStringLiteral("Props_1"));
    page->ShowCaption(false);
    page->BackColor(palette().color(QPalette::Base));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(6, 8, 6, 6);
    layout->setSpacing(6);
    chkSwapTextures = CheckBox(page, "chkSwapTextures", QStringLiteral("Swap textures/shaders"),
                               QStringLiteral("Swap textures using the texture substitutionlist"));
    chkSwapModels = CheckBox(page, "chkSwapModels", QStringLiteral("Swap models"),
                             QStringLiteral("Swap models using the model substitutionlist"));
    chkAdjustTeamItems = CheckBox(page, "chkAdjustTeamItems", QStringLiteral("Adjust team items"),
                                  QStringLiteral("Ie: changes team_CTF_blueflag into team_CTF_redflag"));
    chkAdjustRedBlueLighting = CheckBox(page, "chkAdjustRedBlueLighting", QStringLiteral("Adjust lighting (colors)"),
                                        QStringLiteral("Ie: adjusts 0,0,1 to 1,0,0"));
    chkAdjustSpawnFlags = CheckBox(page, "chkAdjustSpawnFlags", QStringLiteral("Team item spawnflags"),
                                   QStringLiteral("Ie: changes spawnflag of item_guard from 3 to 5"));
    chkAdjust3WAllianceSpawnFlags =
        CheckBox(page, "chkAdjust3WAllianceSpawnFlags", QStringLiteral("3w/Alliance spawnflags"),
                 QStringLiteral("Ie: changes item_location count-key or spawnflags-key for resp. 3w and Alliance"));
    chkAdjustRedBlueMessage = CheckBox(page, "chkAdjustRedBlueMessage", QStringLiteral("Adjust Red/Blue message"),
                                       QStringLiteral("Automatically replaces any occurance of the text Red/Blue in "
                                                      "the message key. Also changes colorcodes ^1<->^4"));
    chkHonorDuvraKeyValue = CheckBox(page, "chkHonorDuvraKeyValue", QStringLiteral("Honor \"*_duvra\"-key/value"),
                                     QStringLiteral("Replace key/value with _duvra-key/value."));
    for (QCheckBox* box : {chkSwapTextures, chkSwapModels, chkAdjustTeamItems, chkAdjustRedBlueLighting,
                           chkAdjustSpawnFlags, chkAdjust3WAllianceSpawnFlags, chkAdjustRedBlueMessage,
                           chkHonorDuvraKeyValue})
        layout->addWidget(box);
    layout->addStretch(1);
    return page;
}

Panel* MainWindow::BuildRotationPage() {
    auto* page = Named(new Panel, QStringLiteral("Props_2"));
    page->ShowCaption(false);
    page->BackColor(palette().color(QPalette::Base));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(6, 8, 6, 6);
    chkEnable[2] = CheckBox(page, "chkEnable_2", QStringLiteral("Do rotation?"), QStringLiteral("Rotate this map"));
    layout->addWidget(chkEnable[2]);
    propsEnable[2] = Named(new Panel(page), QStringLiteral("propsEnable_2"));
    propsEnable[2]->ShowCaption(false);
    propsEnable[2]->BackColor(palette().color(QPalette::Base));
    layout->addWidget(propsEnable[2]);
    layout->addStretch(1);

    Panel* inner = propsEnable[2];
    auto* grid = new QGridLayout(inner);
    grid->setContentsMargins(0, 4, 0, 0);
    grid->setVerticalSpacing(4);
    auto* axisLabel = Named(new QLabel(QStringLiteral("Rotate around axis"), inner), QStringLiteral("lblRotateAxis"));
    grid->addWidget(axisLabel, 0, 0, Qt::AlignTop);
    rotateAxisGroup = new QButtonGroup(this);
    auto* axes = new QVBoxLayout;
    axes->setSpacing(2);
    static const char* const kLetters[] = {"X", "Y", "Z"};
    static const char* const kRotateTips[] = {"Rotate map around x-axis", "Rotate map around y-axis",
                                              "Rotate map around z-axis"};
    for (int k = 0; k < 3; ++k) {
        auto* opt = Named(new QRadioButton(QString::fromLatin1(kLetters[k]), inner), QStringLiteral("optRotateAxis_%1").arg(k));
        opt->setToolTip(QString::fromLatin1(kRotateTips[k]));
        opt->setAccessibleName(QString::fromLatin1(kRotateTips[k]));
        opt->setLayoutDirection(Qt::RightToLeft);
        rotateAxisGroup->addButton(opt, k);
        axes->addWidget(opt);
        optRotateAxis[static_cast<std::size_t>(k)] = opt;
    }
    grid->addLayout(axes, 0, 1, Qt::AlignRight);
    auto* degreesLabel = Named(new QLabel(QStringLiteral("Degrees of rotation"), inner), QStringLiteral("lblDegrees"));
    grid->addWidget(degreesLabel, 1, 0);
    txtAngle = Named(new QLineEdit(QStringLiteral("0"), inner), QStringLiteral("txtAngle"));
    degreesLabel->setBuddy(txtAngle);
    txtAngle->setAlignment(Qt::AlignRight);
    txtAngle->setMaxLength(4);
    txtAngle->setValidator(new NumberValidator(txtAngle));
    txtAngle->setToolTip(QStringLiteral("Uhhh, degrees of rotation?"));
    txtAngle->setAccessibleName(QStringLiteral("Degrees of rotation"));
    txtAngle->setAcceptDrops(false);
    txtAngle->setFixedWidth(std::max(Twips(450), txtAngle->fontMetrics().horizontalAdvance(QStringLiteral("-0000")) + 12));
    grid->addWidget(txtAngle, 1, 1, Qt::AlignRight);
    chkRotateLockTextures = CheckBox(inner, "chkRotateLockTextures", QStringLiteral("Lock textures"),
                                     QStringLiteral("Keep all textures aligned when rotating map"));
    grid->addWidget(chkRotateLockTextures, 2, 0, 1, 2);
    grid->addWidget(Named(new QLabel(QStringLiteral("Origin point"), inner), QStringLiteral("lblRotateOrigin")), 3, 0,
                    Qt::AlignTop);
    oRotateOrigin = Named(new OriginEdit(inner), QStringLiteral("oRotateOrigin"));
    oRotateOrigin->setToolTip(QStringLiteral("Origin point to rotate map around"));
    oRotateOrigin->setAccessibleName(QStringLiteral("Origin point to rotate map around"));
    oRotateOrigin->BoxNames(QStringLiteral("Rotation origin"));
    grid->addWidget(oRotateOrigin, 3, 1, Qt::AlignRight);
    return page;
}

Panel* MainWindow::BuildFlipPage() {
    auto* page = Named(new Panel, QStringLiteral("Props_3"));
    page->ShowCaption(false);
    page->BackColor(palette().color(QPalette::Base));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(6, 8, 6, 6);
    chkEnable[3] = CheckBox(page, "chkEnable_3", QStringLiteral("Do flip?"), QStringLiteral("Flip this map"));
    layout->addWidget(chkEnable[3]);
    propsEnable[3] = Named(new Panel(page), QStringLiteral("propsEnable_3"));
    propsEnable[3]->ShowCaption(false);
    propsEnable[3]->BackColor(palette().color(QPalette::Base));
    layout->addWidget(propsEnable[3]);
    layout->addStretch(1);

    Panel* inner = propsEnable[3];
    auto* grid = new QGridLayout(inner);
    grid->setContentsMargins(0, 4, 0, 0);
    grid->setVerticalSpacing(4);
    grid->addWidget(Named(new QLabel(QStringLiteral("Flip around axis"), inner), QStringLiteral("lblFlipAxis")), 0, 0,
                    Qt::AlignTop);
    flipAxisGroup = new QButtonGroup(this);
    auto* axes = new QVBoxLayout;
    axes->setSpacing(2);
    static const char* const kLetters[] = {"X", "Y", "Z"};
    static const char* const kFlipTips[] = {"Flip map around x-axis", "Flip map around y-axis",
                                            "Flip map around z-axis"};
    for (int k = 0; k < 3; ++k) {
        auto* opt = Named(new QRadioButton(QString::fromLatin1(kLetters[k]), inner), QStringLiteral("optFlipAxis_%1").arg(k));
        opt->setToolTip(QString::fromLatin1(kFlipTips[k]));
        opt->setAccessibleName(QString::fromLatin1(kFlipTips[k]));
        opt->setLayoutDirection(Qt::RightToLeft);
        flipAxisGroup->addButton(opt, k);
        axes->addWidget(opt);
        optFlipAxis[static_cast<std::size_t>(k)] = opt;
    }
    grid->addLayout(axes, 0, 1, Qt::AlignRight);
    chkFlipLockTextures = CheckBox(inner, "chkFlipLockTextures", QStringLiteral("Lock textures"),
                                   QStringLiteral("Keep all textures aligned when flipping map"));
    grid->addWidget(chkFlipLockTextures, 1, 0, 1, 2);
    grid->addWidget(Named(new QLabel(QStringLiteral("Origin point"), inner), QStringLiteral("lblFlipOrigin")), 2, 0,
                    Qt::AlignTop);
    oFlipOrigin = Named(new OriginEdit(inner), QStringLiteral("oFlipOrigin"));
    oFlipOrigin->setToolTip(QStringLiteral("Origin point to flip map around"));
    oFlipOrigin->setAccessibleName(QStringLiteral("Origin point to flip map around"));
    oFlipOrigin->BoxNames(QStringLiteral("Flip origin"));
    grid->addWidget(oFlipOrigin, 2, 1, Qt::AlignRight);
    return page;
}

void MainWindow::BuildStatusBar() {
    auto* bar = new QStatusBar;
    bar->setObjectName(QStringLiteral("status"));
    bar->setSizeGripEnabled(true);
    pbar = Named(new QProgressBar, QStringLiteral("pbar"));
    pbar->setRange(0, 100);
    pbar->setValue(0);
    pbar->setTextVisible(false);
    pbar->setFixedSize(Twips(2730), Twips(225));
    pbar->setAccessibleName(QStringLiteral("Progress"));
    statusPercent = Named(new ValueLabel, QStringLiteral("status_2"));
    statusPercent->setFixedWidth(std::max(Twips(555), statusPercent->fontMetrics().horizontalAdvance(QStringLiteral("100%")) + 8));
    statusPercent->setAlignment(Qt::AlignCenter);
    statusPercent->setAccessibleName(QStringLiteral("Percentage"));
    statusText = Named(new ValueLabel, QStringLiteral("status_3"));
    statusText->setMinimumWidth(Twips(1440));
    statusText->setAccessibleName(QStringLiteral("Status"));
    // A long path or error loses its middle; the tooltip has it whole.
    statusText->ElideMode(Qt::ElideMiddle);
    bar->addWidget(pbar);
    bar->addWidget(statusPercent);
    bar->addWidget(statusText, 1);
    setStatusBar(bar);
}

// ---------------------------------------------------------------------------------------------------------
// Loading, closing, placement

void MainWindow::Form_Load() {
    RestorePlacement();
    {
        const QSignalBlocker restoring(mnuClassicOnly);
        mnuClassicOnly->setChecked(settings_->GetSetting("Settings", kClassicOnlySetting, "0") == "1");
    }
    currentPage_ = 1;
    NewProjectState();
    objRecentFiles = std::make_unique<RecentFiles>(settings_);
    objRecentFiles->MaxFiles(4);
    objRecentFiles->Changed = [this] { RebuildRecentMenu(); };
    objRecentFiles->LoadRecent();
    RebuildRecentMenu();
    LogPath = programFolder_ + "/html/conversionlog.html";
    HookCommandMessage();
    TrackChanges = true;
}

// A new, empty project: empty list and target, the page shown disabled.
void MainWindow::NewProjectState() {
    const bool track = TrackChanges;
    TrackChanges = false;
    objDuvraFile = std::make_unique<DuvraFile>();
    objDuvraFile->IsDirtyEvent = [this] { UpdateCaption(0); };
    fillingList_ = true;
    lv1->clear();
    fillingList_ = false;
    txtTargetMap->setText(QString());
    objDuvraFile->IsDirty(false);
    chkEnable[2]->setChecked(false);
    chkEnable[3]->setChecked(false);
    UpdateCaption(0);
    UpdateSelectionCommands();
    ShowOptionPage(currentPage_);
    TrackChanges = track;
}

void MainWindow::RestorePlacement() {
    auto read = [this](const char* key, int current, bool* found = nullptr) {
        const std::string text = settings_->GetSetting("Settings", key, "");
        double twips = 0;
        if (text.empty() || !numbertext::TryParseNumber(text, twips)) return current;
        if (!(twips > -1e7 && twips < 1e7)) return current;
        if (found) *found = true;
        return static_cast<int>(std::lround(twips / 15.0));
    };
    const QRect frame = frameGeometry();
    bool hasLeft = false;
    bool hasTop = false;
    const int left = read("Left", frame.x(), &hasLeft);
    move(left, frame.y());
    const int top = read("Top", frame.y(), &hasTop);
    move(left, top);
    // Without a stored position the window is centred (the system's default may put the title bar off screen).
    centreOnShow_ = {};
    if (!hasLeft) centreOnShow_ |= Qt::Horizontal;
    if (!hasTop) centreOnShow_ |= Qt::Vertical;
    const int height = read("Height", frameGeometry().height());
    const int width = read("Width", frameGeometry().width());
    // Sizes are outer sizes; the frame's own size is known once the window is shown.
    restoredOuter_ = QSize(width, height);
    resize(width, height);
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (restoredOuter_) {
        const QSize frame = frameGeometry().size() - size();
        resize(std::max(1, restoredOuter_->width() - frame.width()),
               std::max(1, restoredOuter_->height() - frame.height()));
        restoredOuter_.reset();
    }
    if (centreOnShow_ && screen()) {
        const QRect room = screen()->availableGeometry();
        const QRect frame = frameGeometry();
        // Centred, but never with the title bar above the screen's top or left of its edge.
        const int x = centreOnShow_ & Qt::Horizontal ? std::max(room.left(), room.center().x() - frame.width() / 2)
                                                      : frame.x();
        const int y = centreOnShow_ & Qt::Vertical ? std::max(room.top(), room.center().y() - frame.height() / 2)
                                                    : frame.y();
        move(x, y);
        centreOnShow_ = {};
    }
}

void MainWindow::SavePlacement() {
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) return;
    const QRect frame = frameGeometry();
    auto write = [this](const char* key, int pixels) {
        settings_->SaveSetting("Settings", key, numbertext::FormatNumber(static_cast<double>(pixels) * 15));
    };
    write("Left", frame.x());
    write("Top", frame.y());
    write("Height", frame.height());
    write("Width", frame.width());
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (IsBusy()) {
        msg::ShowMessage(*this, msg::msgBusy, MsgBoxStyle::vbInformation | MsgBoxStyle::vbOKOnly);
        event->ignore();
        return;
    }
    if (!QueryClose()) {
        event->ignore();
        return;
    }
    UnhookCommandMessage();
    SavePlacement();
    if (objRecentFiles) objRecentFiles->SaveRecent();
    event->accept();
}

// ---------------------------------------------------------------------------------------------------------
// Caption, busy state, dirty flag, dialogs

void MainWindow::UpdateCaption(int percent) {
    QString caption;
    if (percent != 0) caption = QStringLiteral("(%1%) ").arg(percent);
    caption += QString::fromLatin1(ProgramTitle) + QStringLiteral(" [");
    caption += Shown(objDuvraFile->Filename().empty() ? msg::LoadMessage(msg::msgUntitled) : objDuvraFile->Filename());
    if (objDuvraFile->IsDirty()) caption += QLatin1Char('*');
    caption += QLatin1Char(']');
    setWindowTitle(caption);
    UpdateSaveCommands();
}

// The caption's "*" and both Save commands follow the one flag.
void MainWindow::UpdateSaveCommands() {
    const bool changed = objDuvraFile->IsDirty();
    tbSave->setEnabled(changed && CommandAvailable(tbSave));
    mnuSave->setEnabled(changed && CommandAvailable(mnuSave));
}

bool MainWindow::IsBusy() const { return busy_; }

void MainWindow::SetBusy(bool flag) {
    busy_ = flag;
    for (QWidget* w : std::initializer_list<QWidget*>{Toolbar1, TabStrip1, lv1, txtTargetMap, cmdBrowse, cmdConvert})
        w->setEnabled(!flag);
    for (QMenu* menu : {mnuFile, mnuMapfiles, mnuSubLists, mnuHelp}) menu->menuAction()->setEnabled(!flag);
    for (int i = 1; i <= 3; ++i) Props[static_cast<std::size_t>(i)]->Enabled(!flag);
    cmdAbort->setEnabled(flag);
    if (flag)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

void MainWindow::MakeDirty() {
    if (!TrackChanges) return;
    objDuvraFile->IsDirty(true);
}

std::optional<std::string> MainWindow::ShowOpenDialog(const std::string& filter, const std::string& defaultExt,
                                                   const std::string& initialName) {
    return prompts_->OpenFileName(filter, defaultExt, initialName);
}

std::optional<std::string> MainWindow::ShowSaveDialog(const std::string& filter, const std::string& defaultExt,
                                                   const std::string& initialName) {
    return prompts_->SaveFileName(filter, defaultExt, initialName);
}

std::int32_t MainWindow::ShowMessageBox(const std::string& text, std::int32_t style, const std::string& caption) {
    return prompts_->ShowMessageBox(text, style, caption);
}

void MainWindow::cmdBrowse_Click() {
    const auto path = ShowSaveDialog(msg::LoadMessage(msg::msgMapFilesFilter) + "|" +
                                         msg::LoadMessage(msg::msgAllFilesFilter),
                                     "map", S(txtTargetMap->text()));
    if (path) txtTargetMap->setText(Q(*path));
}

// ---------------------------------------------------------------------------------------------------------
// Projects

bool MainWindow::OpenProject(const std::string& given) {
    if (IsBusy()) return false;  // the running job holds the project
    // A bare name, as a typed command line may give, is a file in the current folder.
    std::string path = given;
    if (!path.empty() && std::filesystem::path(path).is_relative())
        path = std::filesystem::absolute(path).lexically_normal().string();
    if (!osroutines::FileExists(path)) {
        msg::ShowMessage(*this, msg::msgFileNotExist, MsgBoxStyle::vbOKOnly | MsgBoxStyle::vbExclamation, {path});
        try {
            objRecentFiles->Remove(path);
        } catch (const velkor::Error&) {
        }
        return false;
    }
    // A map or anything else with content would open as a blank project, and its next save would replace the
    // file by one; an empty file opens as an empty project.
    std::error_code sizeError;
    const bool hasContent = std::filesystem::file_size(path, sizeError) > 0 && !sizeError;
    if (projectformat::IsOldProjectFormat(path) ||
        (hasContent && projectformat::HasProjectHeader(path) == false)) {
        msg::MsgBox(*this,
                    "The file you tried to open is an older or unsupported fileformat and can't be opened...",
                    MsgBoxStyle::vbExclamation);
        return false;
    }
    if (!QuerySaveChanges()) return false;
    TrackChanges = false;
    try {
        ResetProject();
        objDuvraFile->OpenFile(path);
        // Relative paths in a project are relative to its folder, whatever the current folder is.
        const std::filesystem::path folder = std::filesystem::path(path).parent_path();
        auto resolve = [&folder](const std::string& name) {
            if (name.empty() || std::filesystem::path(name).is_absolute()) return name;
            return (folder / name).lexically_normal().string();
        };
        for (const auto& entry : *objDuvraFile->Files()) entry->Filename(resolve(entry->Filename()));
        objDuvraFile->TargetMapFile(resolve(objDuvraFile->TargetMapFile()));
        txtTargetMap->setText(Q(objDuvraFile->TargetMapFile()));
        FillFileList();
        objRecentFiles->Add(objDuvraFile->Filename());
        if (lv1->topLevelItemCount() > 0) {
            SelectRow(1);
            ShowFileOptions(1);
        }
        objDuvraFile->IsDirty(false);
        UpdateCaption(0);
        UpdateSelectionCommands();
        ShowOptionPage(currentPage_);
    } catch (const std::exception&) {
        msg::ShowMessage(*this, msg::msgErrorOpening, MsgBoxStyle::vbOKOnly | MsgBoxStyle::vbExclamation, {path});
        TrackChanges = true;
        UpdateCaption(0);
        return false;
    }
    TrackChanges = true;
    return true;
}

void MainWindow::NewProject() {
    if (IsBusy() || !QuerySaveChanges()) return;
    TrackChanges = false;
    ResetProject();
    TrackChanges = true;
}

void MainWindow::ResetProject() { NewProjectState(); }

bool MainWindow::QuerySaveChanges() {
    if (!objDuvraFile || !objDuvraFile->IsDirty()) return true;
    const std::string name =
        objDuvraFile->Filename().empty() ? msg::LoadMessage(msg::msgUntitled) : objDuvraFile->Filename();
    const auto answer = msg::ShowMessage(*this, msg::msgSaveChanges,
                                         MsgBoxStyle::vbYesNoCancel | MsgBoxStyle::vbExclamation, {name});
    if (answer == MsgBoxResult::vbNo) return true;
    if (answer != MsgBoxResult::vbYes) return false;
    return SaveProject(objDuvraFile->Filename());
}

bool MainWindow::SaveProject(const std::string& given) {
    std::string path = given;
    if (path.empty()) {
        const auto chosen = ShowSaveDialog(ProjectFilter(), "dvr", objDuvraFile->Filename());
        if (!chosen) return false;
        path = *chosen;
    }
    try {
        objDuvraFile->SaveFile(path);
    } catch (const std::exception&) {
        msg::ShowMessage(*this, msg::msgUnableToSave, MsgBoxStyle::vbOKOnly | MsgBoxStyle::vbExclamation, {path});
        return false;
    }
    objRecentFiles->Add(objDuvraFile->Filename());
    UpdateCaption(0);
    return true;
}

void MainWindow::RebuildRecentMenu() {
    const std::vector<std::string> names(objRecentFiles->begin(), objRecentFiles->end());
    if (mnuRecentFiles.size() != names.size() + 1) {
        for (std::size_t i = 1; i < mnuRecentFiles.size(); ++i) {
            mnuFile->removeAction(mnuRecentFiles[i]);
            mnuRecentFiles[i]->deleteLater();
        }
        mnuRecentFiles.resize(1);
        // The items stand between their separator and the one before Exit.
        const QList<QAction*> actions = mnuFile->actions();
        const auto at = actions.indexOf(mnuRecentFiles0) + 1;
        QAction* before = at < actions.size() ? actions[at] : nullptr;
        for (std::size_t i = 1; i <= names.size(); ++i) {
            auto* item = new QAction(mnuFile);
            item->setObjectName(QStringLiteral("mnuRecentFiles_%1").arg(i));
            mnuFile->insertAction(before, item);
            connect(item, &QAction::triggered, this, [this, item] {
                if (!IsBusy()) OpenProject(S(item->data().toString()));
            });
            mnuRecentFiles.push_back(item);
        }
    }
    for (std::size_t i = 1; i <= names.size(); ++i) {
        // The path shown as it is; "&" is no mnemonic here.
        QString caption = Q(names[i - 1]);
        mnuRecentFiles[i]->setText(caption.replace(QLatin1Char('&'), QStringLiteral("&&")));
        mnuRecentFiles[i]->setData(Q(names[i - 1]));
        mnuRecentFiles[i]->setVisible(true);
    }
    mnuRecentFiles0->setVisible(!names.empty());
}

// ---------------------------------------------------------------------------------------------------------
// Command lines and later starts

void MainWindow::ProcessCommand(const std::string& commandLine) {
    const Command command = ParseCommand(commandLine);
    if (command.path.empty()) return;
    OpenProject(command.path);
    if (command.run) RunConversion();
}

void MainWindow::HookCommandMessage() {
    UnhookCommandMessage();
    if (!channel_) return;
    channel_->Caption = [this] { return windowTitle(); };
    channel_->Listener = [this] { CommandMessage(); };
    channel_->Attach();
}

void MainWindow::UnhookCommandMessage() {
    if (channel_) channel_->Detach();
}

void MainWindow::CommandMessage() {
    BringToFront();
    if (!cmdConvert->isEnabled()) return;  // busy: the command is dropped
    settings_->Sync();
    std::string command = settings_->GetSetting("Settings", CommandChannel::kCommandValue, "");
    const auto first = command.find_first_not_of(' ');
    command = first == std::string::npos ? std::string() : command.substr(first, command.find_last_not_of(' ') - first + 1);
    try {
        ProcessCommand(command);
    } catch (const std::exception&) {
        // The sender waits for the listener's return whatever happened.
    }
}

// ---------------------------------------------------------------------------------------------------------
// Help menu, map properties, substitution lists

#ifndef DUVRA_SOURCE_DOC_DIR
#define DUVRA_SOURCE_DOC_DIR ""
#endif

std::string MainWindow::HelpDocument(const std::string& name) {
    const QString file = QString::fromStdString(name);
    const QString installed =
        QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/doc/duvra/") + file);
    if (QFileInfo::exists(installed)) return S(installed);
    // Run from the build tree: the documents in the sources.
    const QString sources = QString::fromUtf8(DUVRA_SOURCE_DOC_DIR) + QLatin1Char('/') + file;
    if (!QString::fromUtf8(DUVRA_SOURCE_DOC_DIR).isEmpty() && QFileInfo::exists(sources)) return S(sources);
    return S(installed);
}

void MainWindow::ShowAbout() {
    frmAbout dialog(this);
    prompts_->RunDialog(dialog);
}

void MainWindow::ShowSubstitutionList(const std::string& file, const std::string& kind) {
    if (IsBusy()) return;  // a running job reads the lists
    frmSubstituteLists::ShowList(programFolder_ + "/" + file, this, prompts_, kind);
}

void MainWindow::ShowMapProperties() {
    auto file = SelectedFile();
    if (IsBusy() || !file) return;
    MapSource = std::make_shared<velkor::MapFile>();
    MapSource->ExtendedReading(!mnuClassicOnly->isChecked());
    MapSource->FileLoading = [this](std::uint8_t percent, std::int32_t, std::int32_t, std::int32_t, bool& abort) {
        ShowStatus(*this, percent);
        abort = propertiesAbort_;
    };
    SetBusy(true);
    propertiesAbort_ = false;
    try {
        MapSource->LoadFile(file->Filename());
    } catch (const std::exception&) {
        ShowStatus(*this, -1, "Aborted...");
        MapSource.reset();
        ReturnFreedMemory();
        SetBusy(false);
        return;
    }
    SetBusy(false);
    ShowStatus(*this, -1);
    frmProperties dialog(this);
    dialog.ShowProperties(*MapSource);
    // A file without a single line leaves the map without a name; the dialog still says which file it is.
    if (dialog.lblFilename->text().isEmpty()) dialog.lblFilename->setText(Shown(file->Filename()));
    prompts_->RunDialog(dialog);
    QCoreApplication::processEvents();
    MapSource.reset();
    ReturnFreedMemory();
}


// ---------------------------------------------------------------------------------------------------------
// Option pages

void MainWindow::ConnectOptionHandlers() {
    struct Binding {
        QCheckBox* box;
        void (File::*set)(bool) noexcept;
    };
    const Binding bindings[] = {
        {chkSwapTextures, &File::SwapTextures},
        {chkSwapModels, &File::SwapModels},
        {chkAdjustTeamItems, &File::AdjustTeamItems},
        {chkAdjustRedBlueLighting, &File::AdjustRedBlueLighting},
        {chkAdjustSpawnFlags, &File::AdjustSpawnFlags},
        {chkAdjust3WAllianceSpawnFlags, &File::Adjust3WAllianceSpawnFlags},
        {chkAdjustRedBlueMessage, &File::AdjustRedBlueMessage},
        {chkHonorDuvraKeyValue, &File::HonorDuvraKeyValue},
        {chkRotateLockTextures, &File::RotateLockTextures},
        {chkFlipLockTextures, &File::FlipLockTextures},
    };
    for (const Binding& b : bindings) {
        connect(b.box, &QCheckBox::toggled, this, [this, set = b.set](bool checked) {
            if (auto file = SelectedFile()) {
                ((*file).*set)(checked);
                MakeDirty();
            }
        });
    }
    connect(rotateAxisGroup, &QButtonGroup::idToggled, this, [this](int k, bool checked) {
        if (!checked) return;
        if (auto file = SelectedFile()) {
            file->RotateAxis(k);
            MakeDirty();
        }
    });
    connect(flipAxisGroup, &QButtonGroup::idToggled, this, [this](int k, bool checked) {
        if (!checked) return;
        if (auto file = SelectedFile()) {
            file->FlipAxis(k);
            MakeDirty();
        }
    });
    connect(txtAngle, &QLineEdit::textChanged, this, [this] { txtAngle_Change(); });
    connect(oRotateOrigin, &OriginEdit::Change, this, [this] {
        if (auto file = SelectedFile()) {
            file->RotateOrigin(projectformat::ParseOrigin(oRotateOrigin->Value()));
            MakeDirty();
        }
    });
    connect(oFlipOrigin, &OriginEdit::Change, this, [this] {
        if (auto file = SelectedFile()) {
            file->FlipOrigin(projectformat::ParseOrigin(oFlipOrigin->Value()));
            MakeDirty();
        }
    });
    for (int page : {2, 3}) {
        connect(chkEnable[static_cast<std::size_t>(page)], &QCheckBox::toggled, this, [this, page] { chkEnable_Click(page); });
        // A page enables its inner panel only while its enable box is ticked; the box itself always.
        Props[static_cast<std::size_t>(page)]->EnableChildControls = [this, page](bool& Allow, bool) {
            Allow = chkEnable[static_cast<std::size_t>(page)]->isChecked();
            chkEnable[static_cast<std::size_t>(page)]->setEnabled(true);
        };
    }
}

void MainWindow::txtAngle_Change() {
    auto file = SelectedFile();
    const std::string text = S(txtAngle->text());
    // A start of a number ("-", "1e") stores what it reads as so far; the empty text means 0.
    const auto input = numbertext::ReadNumberInput(text);
    const bool keeps = text.empty() || input.State != numbertext::NumberInput::Invalid;
    if (keeps && file) file->RotateDegrees(input.Value);
    MakeDirty();
    if (!keeps) {
        // The box never keeps a text that can never become a number (only code can set one).
        const double stored = file ? file->RotateDegrees() : 0.0;
        txtAngle->setText(Q(numbertext::FormatNumber(stored)));
    }
}

void MainWindow::chkEnable_Click(int page) {
    const auto i = static_cast<std::size_t>(page);
    const bool on = chkEnable[i]->isChecked();
    propsEnable[i]->Enabled(on);
    auto file = SelectedFile();
    if (!file) return;
    if (page == 2)
        file->RotateMap(on);
    else
        file->FlipMap(on);
    MakeDirty();
    if (auto* row = lv1->topLevelItem(SelectedIndex() - 1)) UpdateItemIcon(*file, row);
}

void MainWindow::ShowOptionPage(int page) {
    if (page < 1 || page > 3) return;
    if (page != currentPage_) {
        currentPage_ = page;
        if (TabStrip1->currentIndex() != page - 1) TabStrip1->setCurrentIndex(page - 1);
    }
    const auto i = static_cast<std::size_t>(currentPage_);
    Props[i]->Enabled(SelectedIndex() > 0 && !busy_);
    if (currentPage_ >= 2) propsEnable[i]->Enabled(chkEnable[i]->isChecked());
}

void MainWindow::ShowFileOptions(int index) {
    const bool track = TrackChanges;
    TrackChanges = false;
    if (auto file = objDuvraFile->Files()->Item(index)) {
        // Each control is filled from a copy, as filling one writes back to the file through its handler.
        const File f = *file;
        chkSwapTextures->setChecked(f.SwapTextures());
        chkSwapModels->setChecked(f.SwapModels());
        chkAdjustTeamItems->setChecked(f.AdjustTeamItems());
        chkAdjustRedBlueLighting->setChecked(f.AdjustRedBlueLighting());
        chkAdjustSpawnFlags->setChecked(f.AdjustSpawnFlags());
        chkAdjust3WAllianceSpawnFlags->setChecked(f.Adjust3WAllianceSpawnFlags());
        chkAdjustRedBlueMessage->setChecked(f.AdjustRedBlueMessage());
        chkHonorDuvraKeyValue->setChecked(f.HonorDuvraKeyValue());
        chkEnable[2]->setChecked(f.RotateMap());
        if (f.RotateAxis() >= 0 && f.RotateAxis() <= 2)
            optRotateAxis[static_cast<std::size_t>(f.RotateAxis())]->setChecked(true);
        try {
            txtAngle->setText(Q(numbertext::FormatNumber(f.RotateDegrees())));
        } catch (const velkor::Error&) {
        }
        chkRotateLockTextures->setChecked(f.RotateLockTextures());
        try {
            oRotateOrigin->Value(projectformat::FormatOrigin(f.RotateOrigin()));
        } catch (const velkor::Error&) {
        }
        chkEnable[3]->setChecked(f.FlipMap());
        if (f.FlipAxis() >= 0 && f.FlipAxis() <= 2) optFlipAxis[static_cast<std::size_t>(f.FlipAxis())]->setChecked(true);
        chkFlipLockTextures->setChecked(f.FlipLockTextures());
        try {
            oFlipOrigin->Value(projectformat::FormatOrigin(f.FlipOrigin()));
        } catch (const velkor::Error&) {
        }
        // A filled control may have rounded what it shows (an origin of 1e20 does not fit its box): the file
        // keeps the values it had.
        *file = f;
        propsEnable[2]->Enabled(f.RotateMap());
        propsEnable[3]->Enabled(f.FlipMap());
    }
    TrackChanges = track;
    UpdateSelectionCommands();
}

QString MainWindow::ItemIconKey(const File& file) {
    if (file.RotateMap() && file.FlipMap()) return QStringLiteral("fliprotate");
    if (file.RotateMap()) return QStringLiteral("rotate");
    if (file.FlipMap()) return QStringLiteral("flip");
    return QStringLiteral("txt");
}

void MainWindow::UpdateItemIcon(const File& file, QTreeWidgetItem* row) {
    const QString key = ItemIconKey(file);
    row->setIcon(0, ListIcon(key));
    row->setData(0, Qt::UserRole, key);
}

// ---------------------------------------------------------------------------------------------------------
// File list

int MainWindow::SelectedIndex() const {
    const auto selected = lv1->selectedItems();
    return selected.isEmpty() ? 0 : lv1->indexOfTopLevelItem(selected.front()) + 1;
}

std::shared_ptr<File> MainWindow::SelectedFile() const {
    const int index = SelectedIndex();
    return index > 0 ? objDuvraFile->Files()->Item(index) : nullptr;
}

void MainWindow::SelectRow(int index) {
    QTreeWidgetItem* row = index > 0 ? lv1->topLevelItem(index - 1) : nullptr;
    if (row) {
        lv1->setCurrentItem(row);
        row->setSelected(true);
        lv1->scrollToItem(row);
    } else {
        lv1->clearSelection();
    }
}

void MainWindow::UpdateSelectionCommands() {
    const bool selected = SelectedIndex() > 0;
    tbDelete->setEnabled(selected && CommandAvailable(tbDelete));
    tbProperties->setEnabled(selected && CommandAvailable(tbProperties));
}

void MainWindow::AddMapFile(const std::string& name) {
    if (IsBusy()) return;  // the running job walks the list
    std::string filename = name;
    if (filename.empty()) {
        const auto chosen = ShowOpenDialog(msg::LoadMessage(msg::msgMapFilesFilter) + "|" +
                                               msg::LoadMessage(msg::msgRegionFilesFilter) + "|" +
                                               msg::LoadMessage(msg::msgAllFilesFilter),
                                           "map", "");
        if (!chosen) return;
        filename = *chosen;
    }
    auto file = objDuvraFile->Files()->Add(filename);
    AddListItem(*file);
    SelectRow(lv1->topLevelItemCount());
    ShowFileOptions(lv1->topLevelItemCount());
    ShowOptionPage(currentPage_);
    MakeDirty();
}

QTreeWidgetItem* MainWindow::AddListItem(const File& file) {
    auto* row = new QTreeWidgetItem(lv1, QStringList{Shown(file.Filename())});
    row->setIcon(0, ListIcon(QStringLiteral("txt")));
    row->setData(0, Qt::UserRole, QStringLiteral("txt"));
    row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    row->setToolTip(0, Shown(file.Filename()));
    try {
        row->setText(1, Shown(osroutines::FormatFileSize(file.Filesize())));
        UpdateItemIcon(file, row);
    } catch (const velkor::Error& e) {
        msg::MsgBox(*this, e.Description(), MsgBoxStyle::vbExclamation);
        return nullptr;
    }
    return row;
}

void MainWindow::FillFileList() {
    fillingList_ = true;
    lv1->clear();
    for (const auto& file : *objDuvraFile->Files()) AddListItem(*file);
    if (lv1->topLevelItemCount() > 0) SelectRow(1);
    fillingList_ = false;
}

void MainWindow::RemoveMapFile(int index) {
    if (IsBusy()) return;
    auto file = objDuvraFile->Files()->Item(index);
    if (!file) return;
    if (msg::ShowMessage(*this, msg::msgConfirmRemove, MsgBoxStyle::vbYesNo | MsgBoxStyle::vbInformation,
                         {file->Filename()}) == MsgBoxResult::vbYes) {
        fillingList_ = true;
        objDuvraFile->Files()->Remove(index);
        delete lv1->takeTopLevelItem(index - 1);
        lv1->clearSelection();
        fillingList_ = false;
        // The row now at the index, else the nearest one before it.
        const int row = std::min(index, lv1->topLevelItemCount());
        if (row > 0) {
            SelectRow(row);
        }
        MakeDirty();
    }
    UpdateSelectionCommands();
    ShowOptionPage(currentPage_);
}

void MainWindow::lv1_KeyUp(int key) {
    if (key == Qt::Key_Delete && SelectedIndex() > 0) RemoveMapFile(SelectedIndex());
}

bool MainWindow::AcceptFileDrag(DropSource source, const QMimeData* files, Qt::DropActions allowed) const {
    // While a job runs the window takes no files: they would change the list the job walks.
    if (IsBusy() || !(allowed & Qt::CopyAction)) return false;
    if (!files || !files->hasUrls()) return false;
    const QList<QUrl> urls = files->urls();
    if (urls.isEmpty()) return false;
    for (const QUrl& url : urls)
        if (!url.isLocalFile()) return false;
    auto endsWith = [](const QUrl& url, const char* ext) {
        return url.toLocalFile().endsWith(QLatin1String(ext), Qt::CaseInsensitive);
    };
    if (source == DropSource::Window) {
        for (const QUrl& url : urls)
            if (!endsWith(url, ".map") && !endsWith(url, ".reg")) return false;
        return true;
    }
    return urls.size() == 1 && endsWith(urls.front(), ".dvr");
}

void MainWindow::HandleFileDrop(DropSource source, const QMimeData* files) {
    if (!AcceptFileDrag(source, files, Qt::CopyAction)) return;
    const QList<QUrl> urls = files->urls();
    if (source == DropSource::Window) {
        for (const QUrl& url : urls) AddMapFile(S(url.toLocalFile()));
    } else {
        OpenProject(S(urls.front().toLocalFile()));
    }
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (AcceptFileDrag(DropSource::Window, event->mimeData(), event->possibleActions())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
    if (AcceptFileDrag(DropSource::Window, event->mimeData(), event->possibleActions())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void MainWindow::dropEvent(QDropEvent* event) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
    HandleFileDrop(DropSource::Window, event->mimeData());
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (!lv1) return QMainWindow::eventFilter(watched, event);  // still being built
    const bool overList = watched == lv1->viewport() || watched == lv1;
    const bool overToolbar = watched == Toolbar1;
    if (overList || overToolbar) {
        const DropSource source = overList ? DropSource::lv1 : DropSource::Toolbar1;
        switch (event->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                auto* drag = static_cast<QDragMoveEvent*>(event);
                if (AcceptFileDrag(source, drag->mimeData(), drag->possibleActions())) {
                    drag->setDropAction(Qt::CopyAction);
                    drag->accept();
                } else if (event->type() == QEvent::DragEnter) {
                    // Claimed with no action: refused here, and not handed on to the window behind.
                    drag->setDropAction(Qt::IgnoreAction);
                    drag->accept();
                } else {
                    drag->ignore();
                }
                return true;
            }
            case QEvent::Drop: {
                auto* drop = static_cast<QDropEvent*>(event);
                drop->setDropAction(Qt::CopyAction);
                drop->accept();
                HandleFileDrop(source, drop->mimeData());
                return true;
            }
            default: break;
        }
    }
    if (watched == lv1 && event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!key->isAutoRepeat()) lv1_KeyUp(key->key());
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------------------
// Conversion and status display

namespace {

// The job's observer while the window runs it on its own thread: every report is shown at once.
class WindowJobDisplay final : public JobObserver {
public:
    explicit WindowJobDisplay(MainWindow& window) : window_(window) {}

    void StatusChanged(const std::string& text) override { ShowStatus(window_, std::nullopt, text); }
    void PercentChanged(int percent) override { ShowStatus(window_, percent); }
    void EntryStarted(int entry) override {
        if (entry == 1)
            window_.SelectFirstFile();
        else
            window_.SelectNextFile();
    }
    void Warning(const std::string& text) override { window_.ShowWarning(text); }
    void Finished(const JobOutcome& outcome) override {
        window_.SetBusy(false);
        if (outcome.Result != JobResult::Completed) return;
        window_.BringToFront();
        msg::MsgBox(window_, "Conversion complete", MsgBoxStyle::vbInformation);
        window_.FocusConvert();
    }

private:
    MainWindow& window_;
};

}  // namespace

void MainWindow::RunConversion() {
    if (IsBusy()) return;
    switch (CheckPreconditions(*objDuvraFile)) {
        case Precondition::NothingToDo: msg::MsgBox(*this, "Nothing to do...", MsgBoxStyle::vbInformation); return;
        case Precondition::NoTarget:
            msg::MsgBox(*this, "Invalid or no target mapfile specified...", MsgBoxStyle::vbInformation);
            return;
        case Precondition::TargetExists:
            if (msg::ShowMessage(*this, msg::msgOverwrite, MsgBoxStyle::vbYesNo | MsgBoxStyle::vbExclamation,
                                 {objDuvraFile->TargetMapFile()}) == MsgBoxResult::vbNo)
                return;
            break;
        case Precondition::Ready: break;
    }
    {
        WindowJobDisplay display(*this);
        ConversionJob job(display, LogPath, programFolder_);
        job.ExtendedReading(!mnuClassicOnly->isChecked());
        job_ = &job;
        jobWarnings_.clear();
        // Commands handed over while the job runs have no effect.
        UnhookCommandMessage();
        SetBusy(true);
        const JobResult result = job.Run(ConversionRequest::Of(*objDuvraFile));
        HookCommandMessage();
        job_ = nullptr;
        if (result == JobResult::Completed) ShowConversionReport(job);
    }
    // The job's maps are gone with it.
    ReturnFreedMemory();
}

void MainWindow::ShowConversionReport(const ConversionJob& job) {
    QString text = QString::fromStdString(job.Report().Text());  // UTF-8
    for (auto warning = jobWarnings_.crbegin(); warning != jobWarnings_.crend(); ++warning)
        text.prepend(QStringLiteral("Warning: ") + *warning + QLatin1Char('\n'));
    if (text.isEmpty()) return;
    // One report window at a time: the latest conversion's replaces an earlier one still open.
    if (auto* old = findChild<ConversionReport*>(QStringLiteral("frmReport"), Qt::FindDirectChildrenOnly))
        old->close();
    auto* report = new ConversionReport(text, this);
    report->setAttribute(Qt::WA_DeleteOnClose);
    report->show();
}

void MainWindow::cmdAbort_Click() {
    if (job_) job_->Abort();
    if (MapSource) {
        propertiesAbort_ = true;
        MapSource->Abort();
    }
}

void MainWindow::cmdViewlog_Click() { OpenWithDesktop(LogPath); }

void MainWindow::OpenWithDesktop(const std::string& path) {
    if (!osroutines::FileExists(path)) {
        msg::ShowMessage(*this, msg::msgFileNotExist, MsgBoxStyle::vbOKOnly | MsgBoxStyle::vbExclamation, {path});
        return;
    }
    const auto couldNotOpen = [window = QPointer<MainWindow>(this), path] {
        if (window)
            msg::MsgBox(*window, "The desktop could not open \"" + path + "\". Open it in a web browser.",
                        MsgBoxStyle::vbExclamation);
    };
    if (!osroutines::ShellOpen(path, couldNotOpen)) couldNotOpen();
}

void MainWindow::SetStatusText(const std::string& text) {
    status_ = text;
    statusText->setText(Shown(text));
}
std::string MainWindow::StatusText() const { return status_; }
bool MainWindow::IsForeground() const { return isActiveWindow(); }
bool MainWindow::CaptionShowsPercent() const { return windowTitle().startsWith(QLatin1Char('(')); }
void MainWindow::SetPercentText(const std::string& text) {
    statusPercent->setText(Shown(text));
    // The job runs on the window's thread: its percentages are where the window gets to process its input,
    // Abort among it.
    PumpEvents();
}
void MainWindow::ShowWarning(const std::string& text) { jobWarnings_.append(Shown(text)); }

void MainWindow::SetProgressBar(int value) {
    if (value < pbar->minimum() || value > pbar->maximum())
        throw std::out_of_range("progress outside 0 to 100");
    pbar->setValue(value);
}

void MainWindow::SelectFirstFile() { SelectRow(lv1->topLevelItemCount() > 0 ? 1 : 0); }

void MainWindow::SelectNextFile() {
    const int index = SelectedIndex();
    if (index > 0 && index < lv1->topLevelItemCount()) SelectRow(index + 1);
}

void MainWindow::BringToFront() {
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
}

void MainWindow::FocusConvert() { cmdConvert->setFocus(); }

void ShowStatus(MainWindow& window, std::optional<int> percent, std::optional<std::string> text) {
    if (text) window.SetStatusText(*text);
    if (!percent) return;
    if (*percent == -1) {
        window.UpdateCaption(0);
        window.SetPercentText("");
        try {
            window.SetProgressBar(0);
        } catch (...) {
        }
        return;
    }
    if (window.IsForeground()) {
        if (window.CaptionShowsPercent()) window.UpdateCaption(0);
    } else {
        window.UpdateCaption(*percent);
    }
    window.SetPercentText(std::to_string(*percent) + "%");
    try {
        window.SetProgressBar(*percent);
    } catch (...) {
    }
}

}  // namespace duvra::ui
