// The project's map files as a list: one row per entry with its name, size and an icon for its transforms.
// Takes map files and projects dragged onto it, onto the toolbar or onto the window.
#pragma once

#include <QTreeWidget>

#include <memory>
#include <string>

#include "duvra/project/File.h"

class QMimeData;

namespace duvra::ui {

class MainWindow;

class MapFileList : public QTreeWidget {
public:
    // Where a file list is dragged: the window takes map files, the list and the toolbar one project.
    enum class DropSource { Window, FileList, Toolbar };

    explicit MapFileList(MainWindow& window, QWidget* parent = nullptr);

    // Adds a map file to the project and selects it; an empty name asks for one.
    void Add(const std::string& name);
    // Removes the entry (from 1) after the user agrees.
    void Remove(int index);
    // One row per entry of the project, the first selected.
    void Fill();
    void Clear();

    // The selected entry, from 1; 0 when none.
    int SelectedIndex() const;
    std::shared_ptr<File> SelectedFile() const;
    // Selects the row (from 1) and brings it into view; 0 clears the selection.
    void SelectRow(int index);
    // The selected row's icon after its transforms changed.
    void UpdateSelectedIcon(const File& file);
    // The icon for an entry's transforms: "txt", "rotate", "flip" or "fliprotate".
    static QString IconKey(const File& file);
    // True while the list is being rebuilt; selection changes then are not the user's.
    bool Filling() const noexcept { return filling_; }

    bool AcceptDrag(DropSource source, const QMimeData* files, Qt::DropActions allowed) const;
    void Drop(DropSource source, const QMimeData* files);

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QTreeWidgetItem* AddRow(const File& file);
    void ShowIcon(const File& file, QTreeWidgetItem* row);

    MainWindow& window_;
    bool filling_ = false;
};

}  // namespace duvra::ui
