// The main window's commands: its menus, its toolbar, and which of them are offered at a time.
#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <functional>

#include "duvra/ui/Frames.h"
#include "duvra/ui/MainWindow.h"
#include "duvra/ui/PlanPane.h"

namespace duvra::ui {

namespace {

// The desktop theme's icon where it has one, else ours.
QIcon ThemeIcon(const char* themeName, const char* ours) {
    // QIcon::fromTheme returns the fallback, the resource icon built from ours, when the current
    // theme has no icon of that name.
    return QIcon::fromTheme(QString::fromLatin1(themeName), QIcon(QString::fromLatin1(ours)));
}

}  // namespace

// BuildToolbar adds its actions to mapfilesMenu_, so this has to run before it. Menus appear on
// the menu bar in the order of the menu calls below.
void MainWindow::BuildMenus() {
    // Every item gets an object name so that it can be found by name. The default empty key
    // sequence leaves the item without a shortcut.
    auto item = [](QMenu* menu, const char* name, const QString& caption, const QKeySequence& keys = {}) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        if (!keys.isEmpty()) a->setShortcut(keys);
        return a;
    };
    auto menu = [this](const char* name, const QString& caption) {
        return Named(menuBar()->addMenu(caption), name);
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
    // The separator starts hidden and is kept in a member, with its own name, so that it marks a
    // fixed place in the File menu.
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

    // Each menu's menu-bar action takes the menu's name. Each non-separator item is enabled from
    // CommandAvailable, which is true for any non-null action, so all items start enabled. The
    // Mapfiles menu is still empty at this point, so nothing is enabled in it here.
    for (QMenu* m : {fileMenu_, mapfilesMenu_, substitutionListsMenu_, helpMenu_}) {
        m->menuAction()->setObjectName(m->objectName());
        for (QAction* a : m->actions()) {
            if (!a->isSeparator()) a->setEnabled(CommandAvailable(a));
        }
    }
    connect(newAction, &QAction::triggered, this, [this] { projects_->New(); });
    connect(openAction_, &QAction::triggered, this, [this] { projects_->OpenChosen(); });
    // Save passes the project's current filename, and Save as passes an empty name to the same
    // Save.
    connect(saveAction_, &QAction::triggered, this, [this] { projects_->Save(Project().Filename()); });
    connect(saveAsAction, &QAction::triggered, this, [this] { projects_->Save(""); });
    connect(exitAction, &QAction::triggered, this, &QWidget::close);
    // toggled fires on every change of the check state, including one made by code, so the setting
    // is rewritten each time. planPane_ is checked because the plan pane may not have been built
    // yet.
    connect(classicOnlyAction_, &QAction::toggled, this, [this](bool on) {
        settings_->SaveSetting("Settings", kClassicOnlySetting, on ? "1" : "0");
        if (planPane_) planPane_->Refresh();
    });
    connect(textureListAction, &QAction::triggered, this,
            [this] { ShowSubstitutionList("textures.txt", "Texture/shader"); });
    connect(modelListAction, &QAction::triggered, this,
            [this] { ShowSubstitutionList("models.txt", "Model"); });
    connect(readmeAction, &QAction::triggered, this,
            [this] { OpenWithDesktop(HelpDocument("readme.html")); });
    connect(historyAction, &QAction::triggered, this,
            [this] { OpenWithDesktop(HelpDocument("fixes.html")); });
    connect(aboutAction, &QAction::triggered, this, [this] { ShowAbout(); });
}

// The key under the "Settings" group that the classic-only toggle writes as "1" or "0".
const char* const MainWindow::kClassicOnlySetting = "ClassicOnly";

// True for any non-null action. Callers combine it with their own condition, as UpdateSaveCommands
// and UpdateSelectionCommands do.
bool MainWindow::CommandAvailable(const QAction* action) const {
    return action != nullptr;
}

// Reads the menu item's check state, not the stored setting, so BuildMenus must have run first.
bool MainWindow::ClassicOnly() const {
    return classicOnlyAction_->isChecked();
}

void MainWindow::BuildToolbar() {
    // The toolbar is fixed at the top. Hiding its toggle action and turning off the window's
    // context menu leave the user no way to hide it.
    toolbar_ = Named(new QToolBar(QStringLiteral("Toolbar"), this), "toolbar");
    toolbar_->setMovable(false);
    toolbar_->setFloatable(false);
    toolbar_->setIconSize(QSize(16, 16));
    // Drops and other events on the toolbar go to this window's event filter.
    toolbar_->setAcceptDrops(true);
    toolbar_->installEventFilter(this);
    toolbar_->toggleViewAction()->setVisible(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    addToolBar(Qt::TopToolBarArea, toolbar_);

    // Each button is an action with a themed icon. Its command is wrapped so that a std::exception
    // thrown by the command is swallowed instead of leaving the slot.
    auto button = [this](const char* name, const QString& tooltip, const char* theme, const char* ours,
                         std::function<void()> command) {
        QAction* a = toolbar_->addAction(ThemeIcon(theme, ours), tooltip);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(tooltip);
        a->setEnabled(CommandAvailable(a));
        // The command is moved into the slot lambda, so the std::function lives as long as the
        // connection does.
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
    // Open and Save trigger the menu actions, so the toolbar and the menu share one handler for
    // each.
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
    // SelectedIndex counts from 1, so 0 means no row is selected and nothing is removed.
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
    // The tab and "Del" only display the key in the menu. No shortcut is registered, so the list's
    // keyReleaseEvent stays the only Delete handler.
    removeMapAction_->setText(QStringLiteral("&Delete mapfile from list\tDel"));
    for (QAction* a : {addMapAction, mapPropertiesAction_, removeMapAction_}) mapfilesMenu_->addAction(a);
    // Each button widget takes its action's name with "Action" replaced by "Button", e.g.
    // "saveToolbarAction" becomes "saveToolbarButton". Its accessible name is the tooltip.
    for (QAction* a : toolbar_->actions()) {
        if (QWidget* w = toolbar_->widgetForAction(a)) {
            QString name = a->objectName();
            name.replace(QLatin1String("Action"), QLatin1String("Button"));
            w->setObjectName(name);
            w->setAccessibleName(a->toolTip());
        }
    }
}

// The caption's "*" and both Save commands follow the one flag.
void MainWindow::UpdateSaveCommands() {
    // E.g. right after a save the project is not dirty, so both Save commands are disabled until
    // the next change.
    const bool changed = Project().IsDirty();
    saveToolbarAction_->setEnabled(changed && CommandAvailable(saveToolbarAction_));
    saveAction_->setEnabled(changed && CommandAvailable(saveAction_));
}

void MainWindow::UpdateSelectionCommands() {
    // Removing a mapfile and showing its properties both need a selected row, meaning an index of
    // 1 or more.
    const bool selected = fileList_->SelectedIndex() > 0;
    removeMapAction_->setEnabled(selected && CommandAvailable(removeMapAction_));
    mapPropertiesAction_->setEnabled(selected && CommandAvailable(mapPropertiesAction_));
}

}  // namespace duvra::ui
