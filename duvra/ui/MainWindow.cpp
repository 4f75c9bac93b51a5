#include "duvra/ui/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <filesystem>

#include "duvra/jobs/NumberText.h"
#include "duvra/jobs/ProgramMessages.h"
#include "duvra/jobs/SystemRoutines.h"
#include "duvra/jobs/TextEncoding.h"
#include "duvra/ui/CommandChannel.h"
#include "duvra/ui/ConversionController.h"
#include "duvra/ui/Dialogs.h"
#include "duvra/ui/Frames.h"
#include "duvra/ui/PlanPane.h"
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

template <typename W>
W* Named(W* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

// A captionless area of the window's column, with the design's margins.
QWidget* Area(const char* name) {
    auto* area = new QWidget;
    area->setObjectName(QString::fromLatin1(name));
    return area;
}

}  // namespace

MainWindow::MainWindow(std::shared_ptr<SettingsStore> settings, std::shared_ptr<Prompts> prompts,
                       std::string programFolder, QWidget* parent)
    : QMainWindow(parent),
      settings_(std::move(settings)),
      prompts_(std::move(prompts)),
      programFolder_(std::move(programFolder)) {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/duvra.svg")));
    setAcceptDrops(true);
    projects_ = new ProjectCommands(*this);
    conversion_ = new ConversionController(*this);
    BuildMenus();
    BuildToolbar();
    setCentralWidget(BuildCentral());
    BuildStatusBar();
    // The design size of the client area, widened by the plan pane's share so that the list keeps its room.
    resize(Twips(10095 + 4800), Twips(6720));
    UpdateCaption(0);
}

// The work still running ends before the controls it reports to go.
MainWindow::~MainWindow() {
    // Hidden while it is whole: a box left holding the start of a number ("1e") turns it into the number as it
    // loses the focus, and that edit reaches the caption and the plan.
    hide();
    delete conversion_;
    // Its load ends first, and nothing refreshes it while the rest of the window goes.
    delete planPane_;
    planPane_ = nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Building the window

void MainWindow::BuildMenus() {
    auto item = [](QMenu* menu, const char* name, const QString& caption, const QKeySequence& keys = {}) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        if (!keys.isEmpty()) a->setShortcut(keys);
        return a;
    };
    auto menu = [this](const char* name, const QString& caption) {
        return Named(menuBar()->addMenu(caption), QString::fromLatin1(name));
    };

    fileMenu_ = menu("fileMenu", QStringLiteral("&File"));
    QAction* newAction =
        item(fileMenu_, "newAction", QStringLiteral("&New"), QKeySequence(Qt::CTRL | Qt::Key_N));
    fileMenu_->addSeparator();
    openAction_ =
        item(fileMenu_, "openAction", QStringLiteral("&Open..."), QKeySequence(Qt::CTRL | Qt::Key_O));
    saveAction_ = item(fileMenu_, "saveAction", QStringLiteral("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S));
    QAction* saveAsAction =
        item(fileMenu_, "saveAsAction", QStringLiteral("Save &as..."), QKeySequence(Qt::Key_F12));
    recentProjectsSeparator_ = fileMenu_->addSeparator();
    recentProjectsSeparator_->setObjectName(QStringLiteral("recentProjectsSeparator"));
    recentProjectsSeparator_->setVisible(false);
    fileMenu_->addSeparator();
    // Maps in the forms of today's editors are read unless the user asks for the classic reader only.
    classicOnlyAction_ = item(fileMenu_, "classicOnlyAction", QStringLiteral("Read &classic maps only"));
    classicOnlyAction_->setCheckable(true);
    classicOnlyAction_->setStatusTip(
        QStringLiteral("Refuse brush primitives and Valve 220 texture axes, as the classic map reader does"));
    fileMenu_->addSeparator();
    QAction* exitAction = item(fileMenu_, "exitAction", QStringLiteral("E&xit"));

    // The list's commands, for the keyboard as well: the toolbar's own actions (BuildToolbar adds them).
    mapfilesMenu_ = menu("mapfilesMenu", QStringLiteral("&Mapfiles"));

    substitutionListsMenu_ = menu("substitutionListsMenu", QStringLiteral("S&ubstitution lists"));
    QAction* textureListAction =
        item(substitutionListsMenu_, "textureListAction", QStringLiteral("Textures/shaders"));
    QAction* modelListAction = item(substitutionListsMenu_, "modelListAction", QStringLiteral("Models"));

    helpMenu_ = menu("helpMenu", QStringLiteral("&Help"));
    QAction* readmeAction = item(helpMenu_, "readmeAction", QStringLiteral("&Readme"));
    QAction* historyAction =
        item(helpMenu_, "historyAction", QStringLiteral("&Fixes, todo's && history of Duvra"));
    helpMenu_->addSeparator();
    QAction* aboutAction = item(helpMenu_, "aboutAction", QStringLiteral("About"));

    for (QMenu* m : {fileMenu_, mapfilesMenu_, substitutionListsMenu_, helpMenu_}) {
        m->menuAction()->setObjectName(m->objectName());
        for (QAction* a : m->actions()) {
            if (!a->isSeparator()) a->setEnabled(CommandAvailable(a));
        }
    }
    connect(newAction, &QAction::triggered, this, [this] { projects_->New(); });
    connect(openAction_, &QAction::triggered, this, [this] { projects_->OpenChosen(); });
    connect(saveAction_, &QAction::triggered, this, [this] { projects_->Save(Project().Filename()); });
    connect(saveAsAction, &QAction::triggered, this, [this] { projects_->Save(""); });
    connect(exitAction, &QAction::triggered, this, &QWidget::close);
    connect(classicOnlyAction_, &QAction::toggled, this, [this](bool on) {
        settings_->SaveSetting("Settings", kClassicOnlySetting, on ? "1" : "0");
        if (planPane_) planPane_->Refresh();
    });
    connect(textureListAction, &QAction::triggered, this,
            [this] { ShowSubstitutionList("textures.txt", "Texture/shader"); });
    connect(modelListAction, &QAction::triggered, this, [this] { ShowSubstitutionList("models.txt", "Model"); });
    connect(readmeAction, &QAction::triggered, this, [this] { OpenWithDesktop(HelpDocument("readme.html")); });
    connect(historyAction, &QAction::triggered, this, [this] { OpenWithDesktop(HelpDocument("fixes.html")); });
    connect(aboutAction, &QAction::triggered, this, [this] { ShowAbout(); });
}

const char* const MainWindow::kClassicOnlySetting = "ClassicOnly";

bool MainWindow::CommandAvailable(const QAction* action) const { return action != nullptr; }

bool MainWindow::ClassicOnly() const {
    return classicOnlyAction_->isChecked();
}

void MainWindow::BuildToolbar() {
    toolbar_ = Named(new QToolBar(QStringLiteral("Toolbar"), this), QStringLiteral("toolbar"));
    toolbar_->setMovable(false);
    toolbar_->setFloatable(false);
    toolbar_->setIconSize(QSize(16, 16));
    toolbar_->setAcceptDrops(true);
    toolbar_->installEventFilter(this);
    toolbar_->toggleViewAction()->setVisible(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    addToolBar(Qt::TopToolBarArea, toolbar_);

    auto button = [this](const char* name, const QString& tooltip, const char* theme, const char* ours,
                         std::function<void()> command) {
        QAction* a = toolbar_->addAction(ThemeIcon(theme, ours), tooltip);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(tooltip);
        a->setEnabled(CommandAvailable(a));
        connect(a, &QAction::triggered, this, [command = std::move(command)] {
            // Errors of the commands are the commands' own business; the toolbar goes on.
            try {
                command();
            } catch (const std::exception&) {
            }
        });
        return a;
    };
    button("newToolbarAction", QStringLiteral("New"), "document-new", ":/icons/new.svg",
           [this] { projects_->New(); });
    button("openToolbarAction", QStringLiteral("Open"), "document-open", ":/icons/open.svg",
           [this] { openAction_->trigger(); });
    saveToolbarAction_ = button("saveToolbarAction", QStringLiteral("Save"), "document-save",
                                ":/icons/save.svg", [this] { saveAction_->trigger(); });
    toolbar_->addSeparator();
    mapPropertiesAction_ =
        button("mapPropertiesAction", QStringLiteral("Properties of mapfile"), "document-properties",
               ":/icons/properties.svg", [this] { ShowMapProperties(); });
    toolbar_->addSeparator();
    QAction* addMapAction = button("addMapAction", QStringLiteral("Add mapfile to list"), "list-add",
                                   ":/icons/add.svg", [this] { fileList_->Add(""); });
    removeMapAction_ = button("removeMapAction", QStringLiteral("Delete mapfile from list"), "list-remove",
                              ":/icons/remove.svg", [this] {
                                  if (fileList_->SelectedIndex() > 0)
                                      fileList_->Remove(fileList_->SelectedIndex());
                              });
    // In the menu with mnemonics and shortcuts. Delete is the list's own key, so the item only names it.
    addMapAction->setText(QStringLiteral("&Add mapfile to list..."));
    addMapAction->setShortcut(QKeySequence(Qt::Key_Insert));
    mapPropertiesAction_->setText(QStringLiteral("&Properties of mapfile"));
    mapPropertiesAction_->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Return));
    removeMapAction_->setText(QStringLiteral("&Delete mapfile from list\tDel"));
    for (QAction* a : {addMapAction, mapPropertiesAction_, removeMapAction_}) mapfilesMenu_->addAction(a);
    for (QAction* a : toolbar_->actions()) {
        if (QWidget* w = toolbar_->widgetForAction(a)) {
            QString name = a->objectName();
            name.replace(QLatin1String("Action"), QLatin1String("Button"));
            w->setObjectName(name);
            w->setAccessibleName(a->toolTip());
        }
    }
}

QWidget* MainWindow::BuildCentral() {
    auto* central = Area("central");
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The line under the toolbar shows only its shadow.
    QFrame* topLine = EtchedLine(central, "fileListSeparator");
    QPalette colours = topLine->palette();
    colours.setColor(QPalette::Light, palette().color(QPalette::Button));
    topLine->setPalette(colours);
    column->addWidget(topLine);
    QLabel* fileListHeading =
        HeadingStrip(central, "fileListHeading", QStringLiteral("Mapfiles for conversion"), Twips(255));
    column->addWidget(fileListHeading);

    // The list and the plan share what the option pages leave; the splitter's handles trade room between them.
    planSplitter_ = Named(new QSplitter(Qt::Horizontal), QStringLiteral("planSplitter"));
    planSplitter_->setChildrenCollapsible(false);
    planSplitter_->setHandleWidth(4);
    planSplitter_->addWidget(BuildListSide());
    planSplitter_->addWidget(BuildOptionSide());
    planSplitter_->addWidget(BuildPlanSide());
    planSplitter_->setStretchFactor(0, 1);
    planSplitter_->setStretchFactor(1, 0);
    planSplitter_->setStretchFactor(2, 1);
    column->addWidget(planSplitter_, 1);

    column->addWidget(EtchedLine(central, "targetSeparator"));
    QLabel* targetHeading =
        HeadingStrip(central, "targetHeading", QStringLiteral("Save final map to:"), Twips(255));
    column->addWidget(targetHeading);

    QWidget* targetArea = Area("targetArea");
    targetArea->setMinimumHeight(Twips(570));
    auto* target = new QHBoxLayout(targetArea);
    target->setContentsMargins(Twips(80), Twips(120), Twips(200) - 1, Twips(120));
    target->setSpacing(Twips(100));
    targetMapEdit_ = Named(new QLineEdit, QStringLiteral("targetMapEdit"));
    targetMapEdit_->setAccessibleName(QStringLiteral("Save final map to"));
    targetMapEdit_->setAcceptDrops(false);  // a dragged file list belongs to the window
    browseButton_ = Named(new QPushButton(QStringLiteral("&Browse")), QStringLiteral("browseButton"));
    browseButton_->setAccessibleName(QStringLiteral("Browse"));
    target->addWidget(targetMapEdit_, 1);
    target->addWidget(browseButton_, 0);
    column->addWidget(targetArea);
    connect(targetMapEdit_, &QLineEdit::textChanged, this, [this](const QString& text) {
        Project().TargetMapFile(S(text));
        projects_->MakeDirty();
    });
    connect(browseButton_, &QPushButton::clicked, this, [this] { BrowseTarget(); });

    column->addWidget(EtchedLine(central, "conversionSeparator"));
    QLabel* conversionHeading =
        HeadingStrip(central, "conversionHeading", QStringLiteral("Start conversion"), Twips(255));
    column->addWidget(conversionHeading);

    QWidget* conversionArea = Area("conversionArea");
    conversionArea->setMinimumHeight(Twips(585));
    auto* buttons = new QHBoxLayout(conversionArea);
    buttons->setContentsMargins(Twips(120), Twips(120), Twips(120), Twips(115));
    buttons->setSpacing(Twips(1800 - 120 - 1575));
    auto command = [conversionArea, buttons](const char* name, const QString& caption) {
        auto* b = Named(new QPushButton(caption, conversionArea), QString::fromLatin1(name));
        b->setAccessibleName(AccessibleCaption(caption));
        b->setMinimumSize(Twips(1575), Twips(350));
        buttons->addWidget(b);
        return b;
    };
    convertButton_ = command("convertButton", QStringLiteral("&Convert"));
    abortButton_ = command("abortButton", QStringLiteral("&Abort"));
    QPushButton* viewLogButton = command("viewLogButton", QStringLiteral("&View log"));
    buttons->addStretch(1);
    abortButton_->setEnabled(false);
    // Stays recognisable as clickable while the window shows the wait cursor.
    abortButton_->setCursor(Qt::BusyCursor);
    column->addWidget(conversionArea);
    connect(convertButton_, &QPushButton::clicked, this, [this] { StartConversion(); });
    connect(abortButton_, &QPushButton::clicked, this, [this] { Abort(); });
    connect(viewLogButton, &QPushButton::clicked, this, [this] { ViewLog(); });
    return central;
}

QWidget* MainWindow::BuildListSide() {
    QWidget* side = Area("fileListArea");
    auto* outer = new QVBoxLayout(side);
    outer->setContentsMargins(Twips(90), Twips(135), Twips(120), Twips(60));
    QFrame* frame = SunkenFrame(side, "fileListFrame");
    outer->addWidget(frame);
    auto* inner = new QVBoxLayout(frame);
    inner->setContentsMargins(1, 1, 1, 1);
    fileList_ = new MapFileList(*this);
    inner->addWidget(fileList_);
    connect(fileList_, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!fileList_->Filling()) SelectionChanged();
    });
    return side;
}

QWidget* MainWindow::BuildOptionSide() {
    QWidget* side = Area("optionsArea");
    auto* layout = new QVBoxLayout(side);
    layout->setContentsMargins(Twips(120), Twips(120), Twips(120), Twips(80));
    entryOptions_ = new EntryOptions;
    entryOptions_->Entry = [this] { return fileList_->SelectedFile(); };
    entryOptions_->Changed = [this] {
        projects_->MakeDirty();
        if (planPane_) planPane_->EntryChanged();
    };
    entryOptions_->TransformsSwitched = [this](const File& entry) { fileList_->UpdateSelectedIcon(entry); };
    layout->addWidget(entryOptions_);
    // The option side keeps its width, wide enough for its tabs and controls; the list and the plan share the
    // rest.
    side->setFixedWidth(std::max(Twips(2940), side->minimumSizeHint().width()));
    return side;
}

QWidget* MainWindow::BuildPlanSide() {
    QWidget* side = Area("planArea");
    auto* layout = new QVBoxLayout(side);
    layout->setContentsMargins(Twips(60), Twips(120), Twips(120), Twips(80));
    planPane_ = new PlanPane(side);
    planPane_->Entries = [this] {
        std::vector<std::shared_ptr<File>> entries;
        for (const auto& entry : *Project().Files()) entries.push_back(entry);
        return entries;
    };
    planPane_->SelectedIndex = [this] { return fileList_->SelectedIndex(); };
    planPane_->ClassicOnly = [this] { return ClassicOnly(); };
    layout->addWidget(planPane_);
    return side;
}

void MainWindow::BuildStatusBar() {
    auto* bar = Named(new QStatusBar, QStringLiteral("statusBar"));
    bar->setSizeGripEnabled(true);
    progressBar_ = Named(new QProgressBar, QStringLiteral("progressBar"));
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    progressBar_->setTextVisible(false);
    progressBar_->setFixedSize(Twips(2730), Twips(225));
    progressBar_->setAccessibleName(QStringLiteral("Progress"));
    percentLabel_ = Named(new ValueLabel, QStringLiteral("percentLabel"));
    percentLabel_->setFixedWidth(
        std::max(Twips(555), percentLabel_->fontMetrics().horizontalAdvance(QStringLiteral("100%")) + 8));
    percentLabel_->setAlignment(Qt::AlignCenter);
    percentLabel_->setAccessibleName(QStringLiteral("Percentage"));
    statusLabel_ = Named(new ValueLabel, QStringLiteral("statusLabel"));
    statusLabel_->setMinimumWidth(Twips(1440));
    statusLabel_->setAccessibleName(QStringLiteral("Status"));
    // A long path or error loses its middle; the tooltip has it whole.
    statusLabel_->ElideMode(Qt::ElideMiddle);
    bar->addWidget(progressBar_);
    bar->addWidget(percentLabel_);
    bar->addWidget(statusLabel_, 1);
    setStatusBar(bar);
}

// ---------------------------------------------------------------------------------------------------------
// Loading, closing, placement

void MainWindow::Load() {
    RestorePlacement();
    {
        const QSignalBlocker restoring(classicOnlyAction_);
        classicOnlyAction_->setChecked(settings_->GetSetting("Settings", kClassicOnlySetting, "0") == "1");
    }
    entryOptions_->ShowPage(EntryOptions::TeamPage);
    projects_->Reset();
    projects_->LoadRecent(fileMenu_, recentProjectsSeparator_);
    LogPath = programFolder_ + "/html/conversionlog.html";
    commands_.Attach();
    projects_->Tracking(true);
}

void MainWindow::ShowProject() {
    DuvraFile& project = Project();
    targetMapEdit_->setText(Q(project.TargetMapFile()));
    fileList_->Fill();
    if (fileList_->topLevelItemCount() > 0) {
        fileList_->SelectRow(1);
        ShowEntry(1);
    } else {
        entryOptions_->ClearTransforms();
        SelectionChanged();
    }
}

void MainWindow::ShowEntry(int index) {
    if (auto entry = Project().Files()->Item(index)) entryOptions_->Show(*entry);
    UpdateSelectionCommands();
    entryOptions_->ShowPage(entryOptions_->CurrentPage());
    if (planPane_) planPane_->Refresh();
}

void MainWindow::SelectionChanged() {
    if (const int index = fileList_->SelectedIndex(); index > 0)
        entryOptions_->Show(*Project().Files()->Item(index));
    UpdateSelectionCommands();
    entryOptions_->ShowPage(entryOptions_->CurrentPage());
    if (planPane_) planPane_->Refresh();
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
    if (!splitterPlaced_) {
        // The list and the plan start as equals; the user moves the handles from there.
        splitterPlaced_ = true;
        QList<int> sizes = planSplitter_->sizes();
        if (sizes.size() == 3) {
            const int shared = sizes[0] + sizes[2];
            sizes[0] = shared / 2;
            sizes[2] = shared - sizes[0];
            planSplitter_->setSizes(sizes);
        }
    }
    if (restoredOuter_) {
        const QSize frame = frameGeometry().size() - size();
        resize(std::max(1, restoredOuter_->width() - frame.width()),
               std::max(1, restoredOuter_->height() - frame.height()));
        restoredOuter_.reset();
    }
    if (centreOnShow_ && screen()) {
        const QRect room = screen()->availableGeometry();
        QRect frame = frameGeometry();
        // A small screen gets a window that fits it rather than one hanging over its edges.
        if (frame.width() > room.width() || frame.height() > room.height()) {
            const QSize border = frame.size() - size();
            resize(std::min(frame.width(), room.width()) - border.width(),
                   std::min(frame.height(), room.height()) - border.height());
            frame = frameGeometry();
        }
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
    commands_.Detach();
    SavePlacement();
    projects_->SaveRecent();
    event->accept();
}

// ---------------------------------------------------------------------------------------------------------
// Caption, busy state, dialogs

void MainWindow::UpdateCaption(int percent) {
    const DuvraFile& project = Project();
    QString caption;
    if (percent != 0) caption = QStringLiteral("(%1%) ").arg(percent);
    caption += QString::fromLatin1(ProgramTitle) + QStringLiteral(" [");
    caption += Shown(project.Filename().empty() ? msg::LoadMessage(msg::msgUntitled) : project.Filename());
    if (project.IsDirty()) caption += QLatin1Char('*');
    caption += QLatin1Char(']');
    setWindowTitle(caption);
    UpdateSaveCommands();
}

// The caption's "*" and both Save commands follow the one flag.
void MainWindow::UpdateSaveCommands() {
    const bool changed = Project().IsDirty();
    saveToolbarAction_->setEnabled(changed && CommandAvailable(saveToolbarAction_));
    saveAction_->setEnabled(changed && CommandAvailable(saveAction_));
}

void MainWindow::UpdateSelectionCommands() {
    const bool selected = fileList_->SelectedIndex() > 0;
    removeMapAction_->setEnabled(selected && CommandAvailable(removeMapAction_));
    mapPropertiesAction_->setEnabled(selected && CommandAvailable(mapPropertiesAction_));
}

bool MainWindow::IsBusy() const { return busy_; }

void MainWindow::SetBusy(bool flag) {
    busy_ = flag;
    for (QWidget* w : std::initializer_list<QWidget*>{toolbar_, entryOptions_, fileList_, targetMapEdit_,
                                                      browseButton_, convertButton_})
        w->setEnabled(!flag);
    for (QMenu* menu : {fileMenu_, mapfilesMenu_, substitutionListsMenu_, helpMenu_})
        menu->menuAction()->setEnabled(!flag);
    entryOptions_->Editable(!flag);
    if (planPane_) planPane_->HoldLoads(flag);
    abortButton_->setEnabled(flag);
    if (flag) {
        setCursor(Qt::WaitCursor);
        return;
    }
    unsetCursor();
    // A close refused while the work ran: its notice no longer holds, and what the work ends with (a message,
    // a dialog) is not to open on top of it.
    prompts_->CloseMessageBoxes(msg::LoadMessage(msg::msgBusy));
}

std::int32_t MainWindow::ShowMessageBox(const std::string& text, std::int32_t style, const std::string& caption) {
    return prompts_->ShowMessageBox(text, style, caption);
}

void MainWindow::BrowseTarget() {
    const auto path = prompts_->SaveFileName(
        msg::LoadMessage(msg::msgMapFilesFilter) + "|" + msg::LoadMessage(msg::msgAllFilesFilter), "map",
        S(targetMapEdit_->text()));
    if (path) targetMapEdit_->setText(Q(*path));
}

// ---------------------------------------------------------------------------------------------------------
// Drops on the window and the toolbar; the file list takes its own

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (fileList_->AcceptDrag(MapFileList::DropSource::Window, event->mimeData(), event->possibleActions())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
    if (fileList_->AcceptDrag(MapFileList::DropSource::Window, event->mimeData(), event->possibleActions())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void MainWindow::dropEvent(QDropEvent* event) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
    fileList_->Drop(MapFileList::DropSource::Window, event->mimeData());
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != toolbar_ || !fileList_) return QMainWindow::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (fileList_->AcceptDrag(MapFileList::DropSource::Toolbar, drag->mimeData(),
                                      drag->possibleActions())) {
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
            fileList_->Drop(MapFileList::DropSource::Toolbar, drop->mimeData());
            return true;
        }
        default: return QMainWindow::eventFilter(watched, event);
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
    AboutDialog dialog(this);
    prompts_->RunDialog(dialog);
}

void MainWindow::ShowSubstitutionList(const std::string& file, const std::string& kind) {
    if (IsBusy()) return;  // a running job reads the lists
    SubstitutionListDialog::EditList(programFolder_ + "/" + file, this, prompts_, kind);
}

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

void MainWindow::ShowMapProperties() { conversion_->ShowMapProperties(); }

// ---------------------------------------------------------------------------------------------------------
// Conversion and status display

void MainWindow::StartConversion() { conversion_->StartConversion(); }

void MainWindow::Abort() { conversion_->Abort(); }

void MainWindow::ViewLog() { OpenWithDesktop(LogPath); }

void MainWindow::FocusConvert() {
    convertButton_->setFocus();
}

void MainWindow::ShowStatusText(const std::string& text) {
    status_ = text;
    statusLabel_->setText(Shown(text));
}

void MainWindow::ShowPercent(int percent) {
    if (percent < 0) {
        UpdateCaption(0);
        percentLabel_->setText(QString());
        progressBar_->setValue(0);
        return;
    }
    if (!IsForeground())
        UpdateCaption(percent);
    else if (windowTitle().startsWith(QLatin1Char('(')))
        UpdateCaption(0);
    percentLabel_->setText(QStringLiteral("%1%").arg(percent));
    // The bar keeps its value when given one beyond its range.
    if (percent <= progressBar_->maximum()) progressBar_->setValue(percent);
}

bool MainWindow::IsForeground() const { return isActiveWindow(); }

void MainWindow::BringToFront() {
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
}

}  // namespace duvra::ui
