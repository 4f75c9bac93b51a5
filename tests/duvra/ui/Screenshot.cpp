// Renders the main window with a project open (its last row selected, the rotation page shown) to a PNG,
// offscreen: duvra_screenshot PROJECT.dvr OUT.png [PAGE]. (PAGE 1 to 3, the rotation page 2 by default.) The project's folder is copied to a fixed place first, so
// that the picture shows the same paths wherever the sources are. The plan pane shows the selected entry once
// its map has loaded; with --plan-merged in place of PAGE it shows every entry merged, with --plan-pane the
// window is widened for a larger plan.
// The dialogs: duvra_screenshot --properties MAP OUT.png (the properties of the map), --list OUT.png (the
// default texture list), --about OUT.png; --report PROJECT.dvr OUT.png converts the project and renders the merge
// report window that follows.
#include <QApplication>
#include <QEventLoop>
#include <QToolButton>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>

#include "duvra/ui/ConversionReport.h"
#include "duvra/ui/Dialogs.h"
#include "duvra/ui/ProgramFolder.h"
#include "duvra/ui/ValueLabel.h"
#include "velkor/io/MapFile.h"
#include "duvra/ui/MainWindow.h"
#include "duvra/ui/PlanPane.h"

namespace {

class NoPrompts final : public duvra::ui::Prompts {
public:
    duvra::MessageAnswer ShowMessageBox(const std::string& text, duvra::MessageStyle, const std::string&) override {
        std::fprintf(stderr, "message: %s\n", text.c_str());
        return duvra::MessageAnswer::Ok;
    }
    std::optional<std::string> OpenFileName(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> SaveFileName(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
};

int Save(QWidget& widget, const char* out) {
    widget.show();
    QApplication::processEvents();
    if (!widget.grab().save(QString::fromLocal8Bit(out), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", out);
        return 1;
    }
    return 0;
}

int Dialog(const std::string& kind, int argc, char* argv[]) {
    QTemporaryDir folder;
    duvra::ui::PrepareProgramFolder(folder.path().toStdString());
    auto prompts = std::make_shared<NoPrompts>();
    if (kind == "--properties" && argc == 4) {
        velkor::MapFile map;
        map.LoadFile(argv[2]);
        duvra::ui::MapPropertiesDialog dialog(nullptr);
        dialog.ShowProperties(map);
        // The name as a user would see it, wherever the sources are.
        dialog.filenameValue->setText(QStringLiteral("/home/me/maps/") + QFileInfo(QString::fromLocal8Bit(argv[2])).fileName());
        return Save(dialog, argv[3]);
    }
    if (kind == "--list" && argc == 3) {
        duvra::ui::SubstitutionListDialog dialog(nullptr, prompts);
        dialog.Load(folder.path().toStdString() + "/textures.txt", "Texture/shader");
        return Save(dialog, argv[2]);
    }
    if (kind == "--about" && argc == 3) {
        duvra::ui::AboutDialog dialog(nullptr);
        return Save(dialog, argv[2]);
    }
    std::fprintf(stderr, "usage: duvra_screenshot --properties MAP OUT.png | --list OUT.png | --about OUT.png\n");
    return 2;
}

// Copies the project's folder to a fixed place, so that the pictures show the same paths wherever the sources are,
// and opens it there.
bool OpenStaged(duvra::ui::MainWindow& window, const char* projectPath) {
    const QFileInfo project(QString::fromLocal8Bit(projectPath));
    const QString stage = QDir::tempPath() + QStringLiteral("/duvra-screenshot/maps");
    QDir(stage).removeRecursively();
    QDir().mkpath(stage);
    for (const QFileInfo& f : project.dir().entryInfoList({QStringLiteral("*.dvr"), QStringLiteral("*.map")}, QDir::Files))
        QFile::copy(f.filePath(), stage + QLatin1Char('/') + f.fileName());
    return window.Projects().Open((stage + QLatin1Char('/') + project.fileName()).toStdString());
}

int Report(const char* projectPath, const char* out) {
    QTemporaryDir folder;
    duvra::ui::PrepareProgramFolder(folder.path().toStdString());
    duvra::ui::MainWindow window(std::make_shared<duvra::MemorySettingsStore>(), std::make_shared<NoPrompts>(),
                                 folder.path().toStdString());
    window.Load();
    if (!OpenStaged(window, projectPath)) return 1;
    window.findChild<QLineEdit*>(QStringLiteral("targetMapEdit"))
        ->setText(folder.path() + QStringLiteral("/merged.map"));
    window.show();
    window.findChild<QPushButton*>(QStringLiteral("convertButton"))->click();
    QElapsedTimer waited;
    waited.start();
    duvra::ui::ConversionReport* report = nullptr;
    while (!report && waited.elapsed() < 120000) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        report = window.findChild<duvra::ui::ConversionReport*>(QStringLiteral("conversionReport"));
    }
    if (!report) {
        std::fprintf(stderr, "no merge report was shown\n");
        return 1;
    }
    while (!report->Filled()) QApplication::processEvents();
    return Save(*report, out);
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 4 && std::string(argv[1]) == "--report") return Report(argv[2], argv[3]);
    if (argc > 1 && argv[1][0] == '-' && argv[1][1] == '-') return Dialog(argv[1], argc, argv);
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: duvra_screenshot PROJECT.dvr OUT.png [PAGE | --plan-merged | --plan-pane]\n");
        return 2;
    }
    QTemporaryDir folder;
    duvra::ui::PrepareProgramFolder(folder.path().toStdString());
    duvra::ui::MainWindow window(std::make_shared<duvra::MemorySettingsStore>(), std::make_shared<NoPrompts>(),
                              folder.path().toStdString());
    window.Load();
    if (!OpenStaged(window, argv[1])) return 1;
    window.FileList().setCurrentItem(
        window.FileList().topLevelItem(window.FileList().topLevelItemCount() - 1));
    const std::string mode = argc == 4 ? argv[3] : "";
    const bool merged = mode == "--plan-merged", large = mode == "--plan-pane";
    window.Options().ShowPage(argc == 4 && mode[0] != '-' ? std::atoi(argv[3]) : 2);
    if (merged) window.Plan().mergedButton->click();
    window.ShowStatusText("Ready");
    // The pane at a size where a level's rooms can be told apart, as a user would widen the window for it.
    window.show();
    // The offscreen screen is 800 pixels wide, narrower than the window's first size, which it would shrink to.
    if (large)
        window.resize(1100, 660);
    else
        window.resize(990, window.height());
    // The plan's maps load and its picture is drawn on threads of their own; the picture shows them done.
    while (window.Plan().Loading() || window.Plan().Drawing()) {
        QEventLoop loop;
        QObject::connect(&window.Plan(), &duvra::ui::PlanPane::LoadFinished, &loop, &QEventLoop::quit);
        QObject::connect(&window.Plan(), &duvra::ui::PlanPane::Drawn, &loop, &QEventLoop::quit);
        QObject::connect(window.Plan().planView, &duvra::ui::PlanView::PictureShown, &loop, &QEventLoop::quit);
        loop.exec();
    }
    QApplication::processEvents();
    if (!window.grab().save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
