// The main window: the frame, menus, toolbar and status bar around the project's map file list, the option
// pages of the selected entry and its plan, the target map and the buttons that start, abort and report a
// conversion.
// Each of those parts is its own class; the window places them, keeps the busy state and its placement.
#pragma once

#include <QMainWindow>
#include <QSize>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>

#include "duvra/project/DuvraFile.h"
#include "duvra/messages/MessageSink.h"
#include "duvra/settings/SettingsStore.h"
#include "duvra/ui/CommandReceiver.h"
#include "duvra/ui/EntryOptions.h"
#include "duvra/ui/MapFileList.h"
#include "duvra/ui/ProjectCommands.h"
#include "duvra/ui/Prompts.h"

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QSplitter;
class QToolBar;

namespace duvra::ui {

class CommandChannel;
class ConversionController;
class PlanPane;
class ValueLabel;

class MainWindow : public QMainWindow, public MessageSink {
public:
    // programFolder holds the lists and, under "html", the log.
    MainWindow(std::shared_ptr<SettingsStore> settings, std::shared_ptr<Prompts> prompts, std::string programFolder,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    // Restores the placement, starts an empty project, loads the recent files and sets LogPath.
    void Load();

    // The parts.
    ProjectCommands& Projects() { return *projects_; }
    MapFileList& FileList() { return *fileList_; }
    EntryOptions& Options() { return *entryOptions_; }
    PlanPane& Plan() { return *planPane_; }
    CommandReceiver& Commands() { return commands_; }
    ConversionController& Conversion() { return *conversion_; }
    DuvraFile& Project() { return projects_->Project(); }
    SettingsStore& Settings() { return *settings_; }
    std::shared_ptr<SettingsStore> SharedSettings() const { return settings_; }
    Prompts& Ask() { return *prompts_; }
    // Holds the lists and, under "html", the log.
    const std::string& ProgramFolder() const noexcept { return programFolder_; }

    // Shows the whole project: its target, its entries (the first selected) and that entry's options.
    void ShowProject();
    // Shows the options of an entry (from 1) and updates the commands that need a selection.
    void ShowEntry(int index);
    // What follows a change of the file list's selection.
    void SelectionChanged();

    // Help menu, the toolbar's Properties and the substitution lists.
    // The installed document (beside the program: ../share/doc/duvra/NAME), else the one in the sources.
    static std::string HelpDocument(const std::string& name);
    void ShowMapProperties();
    void ShowAbout();
    // Edits a substitution list of the program folder ("textures.txt", kind "Texture/shader").
    void ShowSubstitutionList(const std::string& file, const std::string& kind);
    // Opens a document (the log, a help page) with the desktop's program for it; says so, with its path, when
    // it does not exist or the desktop cannot open it.
    void OpenWithDesktop(const std::string& path);
    std::string LogPath;
    // Whether maps are read in the classic form only (a setting of the program).
    bool ClassicOnly() const;

    // Title bar: the project's name, "*" while changed, and a percentage when not 0.
    void UpdateCaption(int percent);

    // Busy state: while work runs only Abort and View log respond.
    bool IsBusy() const;
    void SetBusy(bool flag);

    // Convert, Abort and View log.
    void StartConversion();
    void Abort();
    void ViewLog();
    // Gives the keyboard focus to Convert, as after a conversion's outcome was shown.
    void FocusConvert();

    // Status bar. The status text as given (the log's text); the bar shows it converted.
    void ShowStatusText(const std::string& text);
    std::string StatusText() const { return status_; }
    // 0 to 100 in the percentage panel and the progress bar, and in the caption while another window is in
    // front; -1 clears all three.
    void ShowPercent(int percent);
    bool IsForeground() const;
    void BringToFront();

    duvra::MessageAnswer ShowMessageBox(const std::string& text, duvra::MessageStyle style, const std::string& caption) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Asked after the busy test before the window closes.
    virtual bool QueryClose() { return projects_->QuerySaveChanges(); }
    // Whether a command of the menus or the toolbar is offered.
    virtual bool CommandAvailable(const QAction* action) const;

private:
    // Settings value of the classic-only reading ("1" or "0").
    static const char* const kClassicOnlySetting;

    void BuildMenus();
    void BuildToolbar();
    QWidget* BuildCentral();
    QWidget* BuildTargetArea();
    QWidget* BuildConversionArea();
    QWidget* BuildListSide();
    QWidget* BuildOptionSide();
    QWidget* BuildPlanSide();
    void BuildStatusBar();
    void RestorePlacement();
    void SavePlacement();
    void UpdateSelectionCommands();
    void UpdateSaveCommands();
    void BrowseTarget();

    std::shared_ptr<SettingsStore> settings_;
    std::shared_ptr<Prompts> prompts_;
    std::string programFolder_;
    ProjectCommands* projects_ = nullptr;
    CommandReceiver commands_{*this};
    ConversionController* conversion_ = nullptr;
    std::optional<QSize> restoredOuter_;
    Qt::Orientations centreOnShow_;
    bool busy_ = false;
    bool splitterPlaced_ = false;
    std::string status_;

    // The controls the window keeps working with after building them; tests find every control by its object
    // name.
    QToolBar* toolbar_ = nullptr;
    QMenu* fileMenu_ = nullptr;
    QMenu* mapfilesMenu_ = nullptr;
    QMenu* substitutionListsMenu_ = nullptr;
    QMenu* helpMenu_ = nullptr;
    QAction* openAction_ = nullptr;
    QAction* saveAction_ = nullptr;
    QAction* saveToolbarAction_ = nullptr;
    QAction* recentProjectsSeparator_ = nullptr;  // shown while there are recent projects
    QAction* classicOnlyAction_ = nullptr;        // a setting of ours: the classic reader only
    // Toolbar buttons that are also in the Mapfiles menu.
    QAction* mapPropertiesAction_ = nullptr;
    QAction* removeMapAction_ = nullptr;
    MapFileList* fileList_ = nullptr;
    EntryOptions* entryOptions_ = nullptr;
    QSplitter* planSplitter_ = nullptr;  // the list, the option pages and the plan side by side
    PlanPane* planPane_ = nullptr;
    QLineEdit* targetMapEdit_ = nullptr;
    QPushButton* browseButton_ = nullptr;
    QPushButton* convertButton_ = nullptr;
    QPushButton* abortButton_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    ValueLabel* percentLabel_ = nullptr;
    ValueLabel* statusLabel_ = nullptr;
};

}  // namespace duvra::ui
