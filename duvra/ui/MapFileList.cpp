/*
 * Shows the open project's files as a two-column list of name and size, and keeps the rows in step
 * with window_.Project().Files(): row i-1 holds entry i, and every index in the public interface
 * counts from 1, with 0 meaning none. Add and Remove change the project and the rows together and
 * mark the project dirty, while Fill rebuilds all rows from the project. filling_ is set around
 * rebuilds and removals so that the window's selection handler ignores the selection changes they
 * cause. Drops on the list itself, and those the window or toolbar hand to Drop, all pass
 * AcceptDrag first, which refuses anything while the window is busy.
 */
#include "duvra/ui/MapFileList.h"

#include <QDragEnterEvent>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>

#include "duvra/messages/ProgramMessages.h"
#include "duvra/system/SystemRoutines.h"
#include "duvra/text/TextEncoding.h"
#include "duvra/ui/FontUnits.h"
#include "duvra/ui/MainWindow.h"
#include "velkor/model/Error.h"

namespace duvra::ui {

namespace msg = messages;

namespace {

// Local 8-bit text for the project's std::string paths.
std::string S(const QString& s) { return s.toLocal8Bit().toStdString(); }
// The reverse direction, a stored name made into text for display.
QString Shown(const std::string& s) { return textencoding::ToQString(s); }
// E.g. the key "flip" gives ":/icons/flip.svg".
QIcon ListIcon(const QString& key) { return QIcon(QStringLiteral(":/icons/%1.svg").arg(key)); }

}  // namespace

// One row is selected at a time and sorting is off, so row order stays the project's order, which
// the 1-based indexes depend on.
MapFileList::MapFileList(MainWindow& window, QWidget* parent) : QTreeWidget(parent), window_(window) {
    setObjectName(QStringLiteral("fileList"));
    setAccessibleName(QStringLiteral("Mapfiles for conversion"));
    setColumnCount(2);
    setHeaderLabels({QStringLiteral("Filename"), QStringLiteral("Size")});
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
    setIconSize(QSize(24, 16));
    setFrameShape(QFrame::NoFrame);
    // The name column gives way so that the size stays in view; long paths lose their middle.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    header()->setSectionResizeMode(1, QHeaderView::Fixed);
    const FontUnits units(*this);
    setColumnWidth(0, units.Chars(54.75));
    setColumnWidth(1, units.Chars(15.75));
    setTextElideMode(Qt::ElideMiddle);
    // Right-aligns the size heading to match the size cells that AddRow aligns right.
    headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    setDragEnabled(false);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
}

int MapFileList::SelectedIndex() const {
    const auto selected = selectedItems();
    // With single selection there is at most one item. E.g. the third row has top-level index 2,
    // which gives 3.
    return selected.isEmpty() ? 0 : indexOfTopLevelItem(selected.front()) + 1;
}

std::shared_ptr<File> MapFileList::SelectedFile() const {
    const int index = SelectedIndex();
    // Files()->Item takes the same 1-based index as the list.
    return index > 0 ? window_.Project().Files()->Item(index) : nullptr;
}

void MapFileList::SelectRow(int index) {
    // topLevelItem returns null for an index past the end, so such an index clears the selection
    // just as 0 does.
    QTreeWidgetItem* row = index > 0 ? topLevelItem(index - 1) : nullptr;
    if (row) {
        setCurrentItem(row);
        row->setSelected(true);
        scrollToItem(row);
    } else {
        clearSelection();
    }
}

void MapFileList::Add(const std::string& name) {
    if (window_.IsBusy()) return;  // the running job has the list
    std::string filename = name;
    if (filename.empty()) {
        // The three filters are joined with "|". No value in the result means the user cancelled,
        // and nothing is added.
        const auto chosen = window_.Ask().OpenFileName(msg::LoadMessage(msg::msgMapFilesFilter) + "|" +
                                                           msg::LoadMessage(msg::msgRegionFilesFilter) + "|" +
                                                           msg::LoadMessage(msg::msgAllFilesFilter),
                                                       "map", "");
        if (!chosen) return;
        filename = *chosen;
    }
    // The new row is the last one, so the row count is its index. E.g. with 4 rows the new file
    // becomes 5. Selecting it runs outside filling_, so the window's selection handler runs too.
    auto file = window_.Project().Files()->Add(filename);
    AddRow(*file);
    SelectRow(topLevelItemCount());
    window_.ShowEntry(topLevelItemCount());
    window_.Projects().MakeDirty();
}

// The row gets its name and the plain "txt" icon before anything that can throw. If reading the
// size or transforms throws velkor::Error, the user sees a warning, the row stays with its name
// only, and the function returns nullptr.
QTreeWidgetItem* MapFileList::AddRow(const File& file) {
    auto* row = new QTreeWidgetItem(this, QStringList{Shown(file.Filename())});
    row->setIcon(0, ListIcon(QStringLiteral("txt")));
    row->setData(0, Qt::UserRole, QStringLiteral("txt"));
    row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    row->setToolTip(0, Shown(file.Filename()));
    try {
        row->setText(1, Shown(osroutines::FormatFileSize(static_cast<double>(file.Filesize()))));
        ShowIcon(file, row);
    } catch (const velkor::Error& e) {
        msg::MsgBox(window_, e.Description(), {MessageButtons::Ok, MessageIcon::Warning});
        return nullptr;
    }
    return row;
}

// A rebuild, so filling_ keeps the clearing and the selection of the first row away from
// SelectionChanged. With no entries, nothing is selected.
void MapFileList::Fill() {
    filling_ = true;
    clear();
    for (const auto& file : *window_.Project().Files()) AddRow(*file);
    if (topLevelItemCount() > 0) SelectRow(1);
    filling_ = false;
}

void MapFileList::Clear() {
    filling_ = true;
    clear();
    filling_ = false;
}

// The user is asked first. An index with no entry returns at once, without calling
// SelectionChanged.
void MapFileList::Remove(int index) {
    if (window_.IsBusy()) return;
    auto file = window_.Project().Files()->Item(index);
    if (!file) return;
    if (msg::ShowMessage(window_, msg::msgConfirmRemove, {MessageButtons::YesNo, MessageIcon::Information},
                         {file->Filename()}) == MessageAnswer::Yes) {
        // The entry leaves the project and its row leaves the list inside filling_.
        // takeTopLevelItem detaches the row, so deleting it frees it exactly once.
        filling_ = true;
        window_.Project().Files()->Remove(index);
        delete takeTopLevelItem(index - 1);
        clearSelection();
        filling_ = false;
        // The row now at the index, else the nearest one before it.
        const int row = std::min(index, topLevelItemCount());
        if (row > 0) SelectRow(row);
        window_.Projects().MakeDirty();
    }
    // Runs whether the user answered Yes or No, so the commands match the selection either way.
    window_.SelectionChanged();
}

QString MapFileList::IconKey(const File& file) {
    // Both transforms together come first, because either test alone would also match them.
    if (file.RotateMap() && file.FlipMap()) return QStringLiteral("fliprotate");
    if (file.RotateMap()) return QStringLiteral("rotate");
    if (file.FlipMap()) return QStringLiteral("flip");
    return QStringLiteral("txt");
}

void MapFileList::ShowIcon(const File& file, QTreeWidgetItem* row) {
    const QString key = IconKey(file);
    row->setIcon(0, ListIcon(key));
    // The key is also stored in the row's user data, so it can be read back from the row.
    row->setData(0, Qt::UserRole, key);
}

void MapFileList::UpdateSelectedIcon(const File& file) {
    // With no selection the index is -1, topLevelItem returns null, and nothing changes.
    if (auto* row = topLevelItem(SelectedIndex() - 1)) ShowIcon(file, row);
}

// Acts on key release, after the base handler. Auto-repeat releases are skipped, so holding Delete
// asks only once.
void MapFileList::keyReleaseEvent(QKeyEvent* event) {
    QTreeWidget::keyReleaseEvent(event);
    if (event->isAutoRepeat()) return;
    if (event->key() == Qt::Key_Delete && SelectedIndex() > 0) Remove(SelectedIndex());
}

// The window accepts any number of files if every one is a local .map or .reg file. The list and
// the toolbar accept exactly one local .dvr file. Extensions are compared without regard to case.
// E.g. "a.MAP" with "b.reg" is accepted from the window but refused on the list.
bool MapFileList::AcceptDrag(DropSource source, const QMimeData* files, Qt::DropActions allowed) const {
    // While a job runs the window takes no files: they would change the list the job was given.
    if (window_.IsBusy() || !(allowed & Qt::CopyAction)) return false;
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

// Checks again with CopyAction. Window drops add each file in the order of its URLs, each through
// Add; a list or toolbar drop opens the project.
void MapFileList::Drop(DropSource source, const QMimeData* files) {
    if (!AcceptDrag(source, files, Qt::CopyAction)) return;
    const QList<QUrl> urls = files->urls();
    if (source == DropSource::Window) {
        for (const QUrl& url : urls) Add(S(url.toLocalFile()));
    } else {
        window_.Projects().Open(S(urls.front().toLocalFile()));
    }
}

// The event is always accepted. Only the drop action shows whether the list takes the drag.
void MapFileList::dragEnterEvent(QDragEnterEvent* event) {
    if (AcceptDrag(DropSource::FileList, event->mimeData(), event->possibleActions())) {
        event->setDropAction(Qt::CopyAction);
    } else {
        // Claimed with no action: refused here, and not handed on to the window behind.
        event->setDropAction(Qt::IgnoreAction);
    }
    event->accept();
}

// Unlike the enter event, a refused move is ignored, so the drag shows no drop here.
void MapFileList::dragMoveEvent(QDragMoveEvent* event) {
    if (AcceptDrag(DropSource::FileList, event->mimeData(), event->possibleActions())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

// Drop checks the contents again itself, so a refused drop changes nothing.
void MapFileList::dropEvent(QDropEvent* event) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
    Drop(DropSource::FileList, event->mimeData());
}

}  // namespace duvra::ui
