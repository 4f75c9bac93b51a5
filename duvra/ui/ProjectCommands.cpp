/*
 * Holds the open project and the recent-projects list, and runs the File menu's commands on them.
 * Open reads a file once, turns away older formats and non-empty files that are no project, asks
 * about unsaved changes, then replaces the project and resolves its relative paths against the
 * file's folder. tracking_ is off while the window fills its pages from a project, so MakeDirty
 * does not count that filling as a change. LoadRecent has to run before Open, Save or any recent
 * item is used, since they use recent_ and fileMenu_.
 */
#include "duvra/ui/ProjectCommands.h"

#include <QAction>
#include <QMenu>

#include <filesystem>

#include "duvra/messages/ProgramMessages.h"
#include "duvra/project/ProjectFormat.h"
#include "duvra/settings/ProfileFile.h"
#include "duvra/system/SystemRoutines.h"
#include "duvra/ui/MainWindow.h"
#include "velkor/model/Error.h"

namespace duvra::ui {

namespace msg = messages;

namespace {

// Conversions between std::string and QString go through the local 8-bit encoding both ways.
QString Q(const std::string& s) { return QString::fromLocal8Bit(s); }
std::string S(const QString& s) { return s.toLocal8Bit().toStdString(); }

// The project entry and the all-files entry joined by "|", the form QtNameFilters splits again.
std::string ProjectFilter() {
    return msg::LoadMessage(msg::msgProjectFilter) + "|" + msg::LoadMessage(msg::msgAllFilesFilter);
}

}  // namespace

// tracking_ starts off, so MakeDirty does nothing until Open, New or Tracking(true) turns it on.
ProjectCommands::ProjectCommands(MainWindow& window)
    : QObject(&window), window_(window), project_(std::make_unique<DuvraFile>()) {}

void ProjectCommands::LoadRecent(QMenu* fileMenu, QAction* recentSeparator) {
    fileMenu_ = fileMenu;
    recentSeparator_ = recentSeparator;
    // The list is kept in the window's shared settings and holds at most 4 names; every change to
    // it rebuilds the menu items.
    recent_ = std::make_unique<RecentFiles>(window_.SharedSettings());
    recent_->MaxFiles(4);
    recent_->Changed = [this] { RebuildRecentMenu(); };
    recent_->LoadRecent();
    RebuildRecentMenu();
}

void ProjectCommands::SaveRecent() {
    if (recent_) recent_->SaveRecent();
}

void ProjectCommands::MakeDirty() {
    if (tracking_) project_->IsDirty(true);
}

bool ProjectCommands::Open(const std::string& given) {
    if (window_.IsBusy()) return false;  // the running job holds the project
    // A bare name, as a typed command line may give, is a file in the current folder.
    std::string path = given;
    // A relative name is made absolute against the current folder and normalised: "maps/../a.dvr"
    // becomes "<current folder>/a.dvr".
    if (!path.empty() && std::filesystem::path(path).is_relative())
        path = std::filesystem::absolute(path).lexically_normal().string();
    if (!osroutines::FileExists(path)) {
        msg::ShowMessage(window_, msg::msgFileNotExist, {MessageButtons::Ok, MessageIcon::Warning}, {path});
        // The missing file leaves the recent list; an error from that removal is swallowed, so the
        // warning shown is the only report.
        try {
            recent_->Remove(path);
        } catch (const velkor::Error&) {
        }
        return false;
    }
    // Read once, judged by its bytes and opened from them. A file that cannot be read leaves the open project
    // as it is.
    std::string text;
    try {
        // A read that yields no value counts as empty text.
        text = ProfileFile::ReadBytes(path).value_or(std::string());
    } catch (const std::exception&) {
        msg::ShowMessage(window_, msg::msgErrorOpening, {MessageButtons::Ok, MessageIcon::Warning}, {path});
        return false;
    }
    // A map or anything else with content would open as a blank project, and its next save would replace the
    // file by one; an empty file opens as an empty project.
    const auto kind = projectformat::KindOfProjectText(text);
    if (kind == projectformat::ProjectFileKind::OlderFormat ||
        (kind == projectformat::ProjectFileKind::NotAProject && !text.empty())) {
        msg::MsgBox(window_,
                    "The file you tried to open is an older or unsupported fileformat and can't be opened...",
                    {MessageButtons::Ok, MessageIcon::Warning});
        return false;
    }
    // The question comes only after the file passed every check, so a rejected file never asks;
    // Cancel or a failed save keeps the current project.
    if (!QuerySaveChanges()) return false;
    // Off while the window shows the new project, so filling its pages does not mark it changed.
    tracking_ = false;
    try {
        Reset();
        project_->OpenText(text, path);
        // Relative paths in a project are relative to its folder, whatever the current folder is.
        const std::filesystem::path folder = std::filesystem::path(path).parent_path();
        // For a project in "/home/u/p", "maps/a.map" becomes "/home/u/p/maps/a.map"; empty and
        // absolute names stay as they are.
        auto resolve = [&folder](const std::string& name) {
            if (name.empty() || std::filesystem::path(name).is_absolute()) return name;
            return (folder / name).lexically_normal().string();
        };
        for (const auto& entry : *project_->Files()) entry->Filename(resolve(entry->Filename()));
        project_->TargetMapFile(resolve(project_->TargetMapFile()));
        window_.ShowProject();
        // The clean state is set only after the window has shown the project.
        recent_->Add(project_->Filename());
        project_->IsDirty(false);
        window_.UpdateCaption(0);
    } catch (const std::exception&) {
        msg::ShowMessage(window_, msg::msgErrorOpening, {MessageButtons::Ok, MessageIcon::Warning}, {path});
        tracking_ = true;
        window_.UpdateCaption(0);
        return false;
    }
    tracking_ = true;
    return true;
}

void ProjectCommands::OpenChosen() {
    if (window_.IsBusy()) return;
    // The dialog starts at the current project's name; cancelling it opens nothing.
    const auto path = window_.Ask().OpenFileName(ProjectFilter(), "dvr", project_->Filename());
    if (path) Open(*path);
}

void ProjectCommands::New() {
    // While busy, or when the question is cancelled, the current project stays.
    if (window_.IsBusy() || !QuerySaveChanges()) return;
    tracking_ = false;
    Reset();
    tracking_ = true;
}

void ProjectCommands::Reset() {
    // The caller's tracking state is kept and put back at the end, so Reset works both inside Open
    // and on its own.
    const bool track = tracking_;
    tracking_ = false;
    project_ = std::make_unique<DuvraFile>();
    // The new project's dirty flag drives the window's caption from now on.
    project_->IsDirtyEvent = [this] { window_.UpdateCaption(0); };
    window_.ShowProject();
    // Cleared after ShowProject, so whatever filling the pages set leaves the new project
    // unchanged.
    project_->IsDirty(false);
    window_.UpdateCaption(0);
    tracking_ = track;
}

bool ProjectCommands::QuerySaveChanges() {
    // No goes on without saving; Cancel or closing the box stops; Yes saves, and for an untitled
    // project that means the save dialog, whose cancel stops too.
    if (!project_->IsDirty()) return true;
    const std::string name = project_->Filename().empty() ? msg::LoadMessage(msg::msgUntitled) : project_->Filename();
    const auto answer =
        msg::ShowMessage(window_, msg::msgSaveChanges, {MessageButtons::YesNoCancel, MessageIcon::Warning}, {name});
    if (answer == MessageAnswer::No) return true;
    if (answer != MessageAnswer::Yes) return false;
    return Save(project_->Filename());
}

bool ProjectCommands::Save(const std::string& given) {
    if (window_.IsBusy()) return false;
    std::string path = given;
    // An empty path, as for an untitled project or Save as, asks the user for one.
    if (path.empty()) {
        const auto chosen = window_.Ask().SaveFileName(ProjectFilter(), "dvr", project_->Filename());
        if (!chosen) return false;
        path = *chosen;
    }
    try {
        // On failure only the warning is shown: the recent list and the caption change only after
        // a successful save.
        project_->SaveFile(path);
    } catch (const std::exception&) {
        msg::ShowMessage(window_, msg::msgUnableToSave, {MessageButtons::Ok, MessageIcon::Warning}, {path});
        return false;
    }
    recent_->Add(project_->Filename());
    window_.UpdateCaption(0);
    return true;
}

void ProjectCommands::RebuildRecentMenu() {
    // Items are made again only when the count of names differs; otherwise the existing items just
    // get new texts, e.g. three names reordered keep their three items.
    const std::vector<std::string> names(recent_->begin(), recent_->end());
    if (recentItems_.size() != names.size()) {
        for (QAction* item : recentItems_) {
            fileMenu_->removeAction(item);
            item->deleteLater();
        }
        recentItems_.clear();
        // The items stand between their separator and the one before Exit.
        const QList<QAction*> actions = fileMenu_->actions();
        const auto at = actions.indexOf(recentSeparator_) + 1;
        // The first action after the separator, before which new items go; with none, they are
        // appended at the menu's end.
        QAction* before = at < actions.size() ? actions[at] : nullptr;
        for (std::size_t i = 1; i <= names.size(); ++i) {
            auto* item = new QAction(fileMenu_);
            item->setObjectName(QStringLiteral("recentProject_%1").arg(i));
            fileMenu_->insertAction(before, item);
            // The path is read from the item's data when triggered, so a relabelled item opens the
            // name it now shows.
            connect(item, &QAction::triggered, this, [this, item] {
                if (!window_.IsBusy()) Open(S(item->data().toString()));
            });
            recentItems_.push_back(item);
        }
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The path shown as it is; "&" is no mnemonic here.
        QString caption = Q(names[i]);
        // "a&b.dvr" becomes "a&&b.dvr", so Qt shows the "&" instead of underlining the next
        // letter.
        recentItems_[i]->setText(caption.replace(QLatin1Char('&'), QStringLiteral("&&")));
        recentItems_[i]->setData(Q(names[i]));
        recentItems_[i]->setVisible(true);
    }
    // With no recent projects the separator is hidden too.
    recentSeparator_->setVisible(!names.empty());
}

}  // namespace duvra::ui
