// The main window: the project's map file list, the option pages of the selected file, the target map and
// the buttons that start, abort and report a conversion. It is the conversion job's front end; all
// conversion work is the core's.
#pragma once

#include <QMainWindow>
#include <QSize>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "duvra/jobs/DuvraFile.h"
#include "duvra/jobs/MessageSink.h"
#include "duvra/jobs/RecentFiles.h"
#include "duvra/jobs/SettingsStore.h"
#include "duvra/ui/Prompts.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMimeData;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace duvra {
class ConversionJob;
}
namespace velkor {
class MapFile;
}

namespace duvra::ui {

class CommandChannel;
class Line3D;
class OriginEdit;
class Panel;
class ValueLabel;

class MainWindow : public QMainWindow, public MessageSink {
public:
    // Where a file list is dragged: the window itself, the file list or the toolbar.
    enum class DropSource { Window, lv1, Toolbar1 };

    // programFolder holds the lists and, under "html", the log.
    MainWindow(std::shared_ptr<SettingsStore> settings, std::shared_ptr<Prompts> prompts, std::string programFolder,
            QWidget* parent = nullptr);
    ~MainWindow() override;

    // Restores the placement, starts an empty project, loads the recent files and sets LogPath.
    void Form_Load();

    // Project.
    DuvraFile& Project() { return *objDuvraFile; }
    RecentFiles& Recent() { return *objRecentFiles; }
    // Opens a project file and shows it; false (after telling the user) when it was not opened. A bare file
    // name is taken from the current folder.
    bool OpenProject(const std::string& path);
    // New: after the save-changes question, an empty project.
    void NewProject();
    void ResetProject();
    // Saves to path, or to a path the user chooses when it is empty; false when not saved.
    bool SaveProject(const std::string& path);
    // The save-changes question: true means go on, false stop.
    bool QuerySaveChanges();
    // The recent projects after the separator mnuRecentFiles[0], one item per entry.
    std::vector<QAction*> mnuRecentFiles;
    void RebuildRecentMenu();
    void MakeDirty();

    // Command lines: the project to open and the run switch "/r". See ParseCommand.
    void ProcessCommand(const std::string& commandLine);
    // The channel through which later starts hand over their command lines; the window's listener on it is
    // attached from loading to unloading, except while a job runs.
    void CommandChannelToUse(CommandChannel* channel) { channel_ = channel; }
    void HookCommandMessage();
    void UnhookCommandMessage();
    // What a handed-over command does: the window comes forward and, unless busy, carries the command out.
    void CommandMessage();

    // Help menu and the toolbar's Properties.
    // The installed document (beside the program: ../share/doc/duvra/NAME), else the one in the sources.
    static std::string HelpDocument(const std::string& name);
    void ShowMapProperties();
    void ShowAbout();
    // Edits a substitution list of the program folder ("textures.txt", kind "Texture/shader").
    void ShowSubstitutionList(const std::string& file, const std::string& kind);
    bool TrackChanges = false;
    std::string LogPath;

    // Title bar.
    // Rebuilds the caption; 0 shows no percentage.
    void UpdateCaption(int percent);

    // Busy state.
    bool IsBusy() const;
    void SetBusy(bool flag);

    // File dialogs: the chosen path, or nothing after a cancel.
    std::optional<std::string> ShowOpenDialog(const std::string& filter, const std::string& defaultExt,
                                              const std::string& initialName);
    std::optional<std::string> ShowSaveDialog(const std::string& filter, const std::string& defaultExt,
                                              const std::string& initialName);

    // Option pages.
    int CurrentPage() const noexcept { return currentPage_; }
    void ShowOptionPage(int page);
    void ShowFileOptions(int index);
    static QString ItemIconKey(const File& file);
    void UpdateItemIcon(const File& file, QTreeWidgetItem* row);

    // File list.
    void AddMapFile(const std::string& name);
    QTreeWidgetItem* AddListItem(const File& file);
    void FillFileList();
    void RemoveMapFile(int index);
    // The 1-based index of the selected row, 0 when none.
    int SelectedIndex() const;
    bool AcceptFileDrag(DropSource source, const QMimeData* files, Qt::DropActions allowed) const;
    void HandleFileDrop(DropSource source, const QMimeData* files);

    // Conversion.
    void RunConversion();
    void cmdAbort_Click();
    void cmdViewlog_Click();
    // Opens a document (the log, a help page) with the desktop's program for it; says so, with its path, when
    // it does not exist or the desktop cannot open it.
    void OpenWithDesktop(const std::string& path);

    // What the job shows: the status text (status panel 3), the percentage and the entry worked on.
    void SetStatusText(const std::string& text);
    std::string StatusText() const;
    bool IsForeground() const;
    bool CaptionShowsPercent() const;
    void SetPercentText(const std::string& text);
    // Values outside 0 to 100 are refused by throwing.
    void SetProgressBar(int value);
    // Kept for the report shown when the job completes; the log has them too.
    void ShowWarning(const std::string& text);
    void SelectFirstFile();
    void SelectNextFile();
    void BringToFront();
    void FocusConvert();
    std::int32_t ShowMessageBox(const std::string& text, std::int32_t style, const std::string& caption) override;

    // The window's settings store (placement, recent files).
    SettingsStore& Settings() { return *settings_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Asked after the busy test before the window closes.
    virtual bool QueryClose() { return QuerySaveChanges(); }
    // Whether a command of the menus or the toolbar is offered.
    virtual bool CommandAvailable(const QAction* action) const;
    // After "Conversion complete": shows what the merge did.
    virtual void ShowConversionReport(const ConversionJob& job);

private:
    // Settings value of the classic-only reading ("1" or "0").
    static const char* const kClassicOnlySetting;

    void BuildMenus();
    void BuildToolbar();
    QWidget* BuildCentral();
    QWidget* BuildListSide();
    QWidget* BuildOptionSide();
    Panel* BuildTeamPage();
    Panel* BuildRotationPage();
    Panel* BuildFlipPage();
    void BuildStatusBar();
    Panel* Heading(const char* name, const QString& caption);
    void ConnectOptionHandlers();
    void NewProjectState();
    void RestorePlacement();
    void SavePlacement();
    void UpdateSelectionCommands();
    void UpdateSaveCommands();
    std::shared_ptr<File> SelectedFile() const;
    void SelectRow(int index);
    void chkEnable_Click(int page);
    void txtAngle_Change();
    void Toolbar1_ButtonClick(QAction* action);
    void lv1_KeyUp(int key);
    void cmdBrowse_Click();

    std::shared_ptr<SettingsStore> settings_;
    std::shared_ptr<Prompts> prompts_;
    std::string programFolder_;
    std::unique_ptr<DuvraFile> objDuvraFile;
    std::unique_ptr<RecentFiles> objRecentFiles;
    ConversionJob* job_ = nullptr;
    QStringList jobWarnings_;  // of the job running or last run
    CommandChannel* channel_ = nullptr;
    std::shared_ptr<velkor::MapFile> MapSource;  // the map loading for the properties dialog
    bool propertiesAbort_ = false;
    int currentPage_ = 1;
    std::optional<QSize> restoredOuter_;
    Qt::Orientations centreOnShow_;
    bool busy_ = false;
    bool fillingList_ = false;
    std::string status_;  // as the job gave it; the status bar shows it converted

public:
    // Controls, named as the window's layout names them.
    QToolBar* Toolbar1 = nullptr;
    QAction* tbNew = nullptr;
    QAction* tbOpen = nullptr;
    QAction* tbSave = nullptr;
    QAction* tbProperties = nullptr;
    QAction* tbAddMapfile = nullptr;
    QAction* tbDelete = nullptr;
    QMenu* mnuFile = nullptr;
    QMenu* mnuMapfiles = nullptr;
    QMenu* mnuSubLists = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuNew = nullptr;
    QAction* mnuOpen = nullptr;
    QAction* mnuSave = nullptr;
    QAction* mnuSaveAs = nullptr;
    QAction* mnuRecentFiles0 = nullptr;
    QAction* mnuClassicOnly = nullptr;  // a setting of ours: the classic reader only
    QAction* mnuExit = nullptr;
    QAction* mnuTexturesShaders = nullptr;
    QAction* mnuModels = nullptr;
    QAction* mnuReadme = nullptr;
    QAction* mnuFixes = nullptr;
    QAction* mnuAbout = nullptr;
    Line3D* Line3D1 = nullptr;
    Line3D* Line3D2 = nullptr;
    Line3D* Line3D3 = nullptr;
    Panel* Panel1 = nullptr;
    Panel* Panel2 = nullptr;
    Panel* Panel3 = nullptr;
    Panel* Panel4 = nullptr;
    Panel* Panel5 = nullptr;
    Panel* Panel6 = nullptr;
    Panel* Panel7 = nullptr;
    Panel* lvPanel = nullptr;
    QTreeWidget* lv1 = nullptr;
    QTabWidget* TabStrip1 = nullptr;
    std::array<Panel*, 4> Props{};        // 1..3
    std::array<QCheckBox*, 4> chkEnable{};  // 2..3
    std::array<Panel*, 4> propsEnable{};    // 2..3
    QCheckBox* chkSwapTextures = nullptr;
    QCheckBox* chkSwapModels = nullptr;
    QCheckBox* chkAdjustTeamItems = nullptr;
    QCheckBox* chkAdjustRedBlueLighting = nullptr;
    QCheckBox* chkAdjustSpawnFlags = nullptr;
    QCheckBox* chkAdjust3WAllianceSpawnFlags = nullptr;
    QCheckBox* chkAdjustRedBlueMessage = nullptr;
    QCheckBox* chkHonorDuvraKeyValue = nullptr;
    std::array<QRadioButton*, 3> optRotateAxis{};
    std::array<QRadioButton*, 3> optFlipAxis{};
    QButtonGroup* rotateAxisGroup = nullptr;
    QButtonGroup* flipAxisGroup = nullptr;
    QLineEdit* txtAngle = nullptr;
    QCheckBox* chkRotateLockTextures = nullptr;
    QCheckBox* chkFlipLockTextures = nullptr;
    OriginEdit* oRotateOrigin = nullptr;
    OriginEdit* oFlipOrigin = nullptr;
    QLineEdit* txtTargetMap = nullptr;
    QPushButton* cmdBrowse = nullptr;
    QPushButton* cmdConvert = nullptr;
    QPushButton* cmdAbort = nullptr;
    QPushButton* cmdViewlog = nullptr;
    QProgressBar* pbar = nullptr;
    ValueLabel* statusPercent = nullptr;
    ValueLabel* statusText = nullptr;
};

// 15 twips to a device-independent pixel (96 per inch).
constexpr int Twips(int twips) { return (twips + 7) / 15; }

// Shows the text (when given) as status text and the percentage (when given); -1 clears the percentage display.
// The caption carries the percentage only while the window is not in front.
void ShowStatus(MainWindow& window, std::optional<int> percent, std::optional<std::string> text = std::nullopt);

}  // namespace duvra::ui
