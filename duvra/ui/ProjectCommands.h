// The project commands of the window: New, Open, Save, Save as and the recent projects of the File menu,
// with the save-changes question before a project is left. Holds the open project.
#pragma once

#include <QObject>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "duvra/project/DuvraFile.h"
#include "duvra/settings/RecentFiles.h"

class QAction;
class QMenu;

namespace duvra::ui {

class MainWindow;

class ProjectCommands : public QObject {
public:
    explicit ProjectCommands(MainWindow& window);

    DuvraFile& Project() { return *project_; }
    RecentFiles& Recent() { return *recent_; }

    // Reads the recent projects; the File menu lists them after recentSeparator, before the next separator.
    void LoadRecent(QMenu* fileMenu, QAction* recentSeparator);
    void SaveRecent();

    // Opens a project file and shows it; false (after telling the user) when it was not opened. A bare file
    // name is taken from the current folder.
    bool Open(const std::string& path);
    // Asks for a project file to open.
    void OpenChosen();
    // New: after the save-changes question, an empty project.
    void New();
    // An empty project, without asking.
    void Reset();
    // Saves to path, or to a path the user chooses when it is empty; false when not saved.
    bool Save(const std::string& path);
    // The save-changes question: true means go on, false stop.
    bool QuerySaveChanges();

    // Marks the project changed, unless the change is the window filling itself from the project.
    void MakeDirty();
    bool Tracking() const noexcept { return tracking_; }
    void Tracking(bool on) noexcept { tracking_ = on; }

    // The recent projects' menu items, in the recent list's order.
    const std::vector<QAction*>& RecentItems() const noexcept { return recentItems_; }

private:
    void RebuildRecentMenu();

    MainWindow& window_;
    std::unique_ptr<DuvraFile> project_;
    std::unique_ptr<RecentFiles> recent_;
    QMenu* fileMenu_ = nullptr;
    QAction* recentSeparator_ = nullptr;
    std::vector<QAction*> recentItems_;
    bool tracking_ = false;
};

}  // namespace duvra::ui
