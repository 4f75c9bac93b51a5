/*
 * Ties the main window's parts together. The constructor creates the project commands and the
 * conversion controller, then builds the menus, toolbar, central area and status bar. Load, run
 * afterwards, restores the settings, resets the project and attaches the command receiver.
 * Selection changes go through ShowEntry or SelectionChanged to the option pages, the selection
 * commands and the plan. SetBusy switches the controls and the four menus off, and Abort on, while
 * work runs. closeEvent refuses to close while busy or when QueryClose says no. Drops on the
 * window or the toolbar go to the file list together with their source.
 */
#include "duvra/ui/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QIcon>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolBar>

#include "duvra/messages/ProgramMessages.h"
#include "duvra/system/SystemRoutines.h"
#include "duvra/text/TextEncoding.h"
#include "duvra/ui/ConversionController.h"
#include "duvra/ui/Dialogs.h"
#include "duvra/ui/FontUnits.h"
#include "duvra/ui/PlanPane.h"
#include "duvra/ui/ValueLabel.h"

namespace duvra::ui {

namespace msg = messages;

namespace {

// The local 8-bit encoding carries the target map path and file names between the window, the
// project and the prompts.
QString Q(const std::string& s) { return QString::fromLocal8Bit(s); }
std::string S(const QString& s) { return s.toLocal8Bit().toStdString(); }
// Text that is only shown: the program's own and names (8-bit in older maps), read as the log reads them.
QString Shown(const std::string& s) { return textencoding::ToQString(s); }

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
    // Room for the list's names beside the option pages, and as much again for the plan.
    const FontUnits units(*this);
    resize(units.Chars(163.3), units.Lines(32.1));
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
    // This is nulled so that anything running while the rest of the window is destroyed finds no
    // plan. ShowEntry, SelectionChanged and SetBusy all test it.
    planPane_ = nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Loading, closing, placement

void MainWindow::Load() {
    RestorePlacement();
    {
        // Setting the stored value emits no toggled signal while the blocker lives.
        const QSignalBlocker restoring(classicOnlyAction_);
        // Only "1" checks the action; a missing setting reads as "0".
        classicOnlyAction_->setChecked(settings_->GetSetting("Settings", kClassicOnlySetting, "0") == "1");
    }
    entryOptions_->ShowPage(EntryOptions::TeamPage);
    projects_->Reset();
    projects_->LoadRecent(fileMenu_, recentProjectsSeparator_);
    // LogPath is set here rather than in the constructor, so ViewLog opens an empty path until
    // Load has run.
    LogPath = programFolder_ + "/html/conversionlog.html";
    commands_.Attach();
    projects_->Tracking(true);
}

void MainWindow::ShowProject() {
    DuvraFile& project = Project();
    targetMapEdit_->setText(Q(project.TargetMapFile()));
    fileList_->Fill();
    // With no entries, the transforms are cleared and the selection handling still runs, so the
    // commands and the plan follow the empty list.
    if (fileList_->topLevelItemCount() > 0) {
        // Rows and entry indices count from 1.
        fileList_->SelectRow(1);
        ShowEntry(1);
    } else {
        entryOptions_->ClearTransforms();
        SelectionChanged();
    }
}

void MainWindow::ShowEntry(int index) {
    // An index with no item leaves the pages as they were, but the commands and the plan are still
    // updated.
    if (auto entry = Project().Files()->Item(index)) entryOptions_->Show(*entry);
    UpdateSelectionCommands();
    // Showing the current page again re-evaluates whether it is enabled for the new entry.
    entryOptions_->ShowPage(entryOptions_->CurrentPage());
    if (planPane_) planPane_->Refresh();
}

void MainWindow::SelectionChanged() {
    // An index of 0 or less means nothing is selected, and the pages then keep their last
    // contents.
    if (const int index = fileList_->SelectedIndex(); index > 0)
        entryOptions_->Show(*Project().Files()->Item(index));
    UpdateSelectionCommands();
    entryOptions_->ShowPage(entryOptions_->CurrentPage());
    if (planPane_) planPane_->Refresh();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A close during a job is refused with a notice, and SetBusy(false) later closes that notice.
    if (IsBusy()) {
        msg::ShowMessage(*this, msg::msgBusy, {MessageButtons::Ok, MessageIcon::Information});
        event->ignore();
        return;
    }
    if (!QueryClose()) {
        event->ignore();
        return;
    }
    // Only an accepted close detaches the command receiver and saves the placement and the recent
    // projects.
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
    // For example, 42 puts "(42%) " before the title, while 0 adds nothing.
    if (percent != 0) caption = QStringLiteral("(%1%) ").arg(percent);
    caption += QString::fromLatin1(ProgramTitle) + QStringLiteral(" [");
    // An unnamed project shows the untitled message in place of a name.
    caption += Shown(project.Filename().empty() ? msg::LoadMessage(msg::msgUntitled) : project.Filename());
    if (project.IsDirty()) caption += QLatin1Char('*');
    caption += QLatin1Char(']');
    setWindowTitle(caption);
    UpdateSaveCommands();
}

bool MainWindow::IsBusy() const { return busy_; }

void MainWindow::SetBusy(bool flag) {
    busy_ = flag;
    // While busy, these controls and the four menus' titles are disabled, and Abort is the one
    // control enabled.
    for (QWidget* w : std::initializer_list<QWidget*>{toolbar_, entryOptions_, fileList_, targetMapEdit_,
                                                      browseButton_, convertButton_})
        w->setEnabled(!flag);
    for (QMenu* menu : {fileMenu_, mapfilesMenu_, substitutionListsMenu_, helpMenu_})
        menu->menuAction()->setEnabled(!flag);
    // The pages also keep this state, so a later page switch leaves them read-only.
    entryOptions_->Editable(!flag);
    if (planPane_) planPane_->HoldLoads(flag);
    abortButton_->setEnabled(flag);
    // Entering the busy state only sets the wait cursor. Leaving it restores the cursor and closes
    // the busy notice.
    if (flag) {
        setCursor(Qt::WaitCursor);
        return;
    }
    unsetCursor();
    // A close refused while the work ran: its notice no longer holds, and what the work ends with (a message,
    // a dialog) is not to open on top of it.
    prompts_->CloseMessageBoxes(msg::LoadMessage(msg::msgBusy));
}

MessageAnswer MainWindow::ShowMessageBox(const std::string& text, MessageStyle style, const std::string& caption) {
    return prompts_->ShowMessageBox(text, style, caption);
}

void MainWindow::BrowseTarget() {
    const auto path = prompts_->SaveFileName(
        msg::LoadMessage(msg::msgMapFilesFilter) + "|" + msg::LoadMessage(msg::msgAllFilesFilter), "map",
        S(targetMapEdit_->text()));
    // The current text is the starting name. A result with no value leaves the field unchanged.
    if (path) targetMapEdit_->setText(Q(*path));
}

// ---------------------------------------------------------------------------------------------------------
// Drops on the window and the toolbar; the file list takes its own

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    // The file list decides which drags the window accepts. An accepted drag is always shown as a
    // copy.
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
    // Qt delivers a drop only after an accepted enter or move, so the data goes to the list
    // without a second check.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    fileList_->Drop(MapFileList::DropSource::Window, event->mimeData());
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // Only the toolbar's events are handled here, and only once the file list exists. Everything
    // else goes the usual way.
    if (watched != toolbar_ || !fileList_) return QMainWindow::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both event types.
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
            // Returning true keeps the toolbar from handling the event itself.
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
    // The installed copy is tried first, and the source copy only when the build defined a
    // document folder. If neither exists, the installed path is still returned, so OpenWithDesktop
    // reports it as missing.
    if (QFileInfo::exists(installed)) return S(installed);
    // Run from the build tree: the documents in the sources.
    const QString sources = QString::fromUtf8(DUVRA_SOURCE_DOC_DIR) + QLatin1Char('/') + file;
    if (!QString::fromUtf8(DUVRA_SOURCE_DOC_DIR).isEmpty() && QFileInfo::exists(sources)) return S(sources);
    return S(installed);
}

void MainWindow::ShowAbout() {
    AboutDialog dialog(this, [this](const std::string& link) { prompts_->OpenDocument(link); });
    prompts_->RunDialog(dialog);
}

void MainWindow::ShowSubstitutionList(const std::string& file, const std::string& kind) {
    if (IsBusy()) return;  // a running job reads the lists
    SubstitutionListDialog::EditList(programFolder_ + "/" + file, this, prompts_, kind);
}

void MainWindow::OpenWithDesktop(const std::string& path) {
    if (!osroutines::FileExists(path)) {
        msg::ShowMessage(*this, msg::msgFileNotExist, {MessageButtons::Ok, MessageIcon::Warning}, {path});
        return;
    }
    // The callback checks through the QPointer that the window still exists before it shows the
    // message. The path is captured by value.
    const auto couldNotOpen = [window = QPointer<MainWindow>(this), path] {
        if (window)
            msg::MsgBox(*window, "The desktop could not open \"" + path + "\". Open it in a web browser.",
                        {MessageButtons::Ok, MessageIcon::Warning});
    };
    // The warning is shown when OpenDocument returns false, or when OpenDocument itself calls the
    // callback.
    if (!prompts_->OpenDocument(path, couldNotOpen)) couldNotOpen();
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
    // A negative value clears the caption's percentage, the panel and the bar together.
    if (percent < 0) {
        UpdateCaption(0);
        percentLabel_->setText(QString());
        progressBar_->setValue(0);
        return;
    }
    // The caption carries the percentage only while another window is in front. Once this window
    // is active again, a caption still starting with '(' is rebuilt without it. For example,
    // inactive at 40 shows "(40%) ...", and the next update after activation drops the prefix.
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
    // A minimised window is restored first, because raising it alone would leave it minimised.
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
}

}  // namespace duvra::ui
