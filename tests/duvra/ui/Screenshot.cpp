// Renders the main window with a project open (its last row selected, the rotation page shown) to a PNG,
// offscreen: duvra_screenshot PROJECT.dvr OUT.png [PAGE]. (PAGE 1 to 3, the rotation page 2 by default.) The project's folder is copied to a fixed place first, so
// that the picture shows the same paths wherever the sources are.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>

#include "duvra/ui/ProgramFolder.h"
#include "duvra/ui/frmMain.h"

namespace {

class NoPrompts final : public duvra::ui::Prompts {
public:
    std::int32_t ShowMessageBox(const std::string& text, std::int32_t, const std::string&) override {
        std::fprintf(stderr, "message: %s\n", text.c_str());
        return duvra::MsgBoxResult::vbOK;
    }
    std::optional<std::string> OpenFileName(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> SaveFileName(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
};

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: duvra_screenshot PROJECT.dvr OUT.png [PAGE]\n");
        return 2;
    }
    QTemporaryDir folder;
    duvra::ui::PrepareProgramFolder(folder.path().toStdString());
    duvra::ui::frmMain window(std::make_shared<duvra::MemorySettingsStore>(), std::make_shared<NoPrompts>(),
                              folder.path().toStdString());
    window.Form_Load();
    const QFileInfo project(QString::fromLocal8Bit(argv[1]));
    const QString stage = QDir::tempPath() + QStringLiteral("/duvra-screenshot/maps");
    QDir(stage).removeRecursively();
    QDir().mkpath(stage);
    for (const QFileInfo& f : project.dir().entryInfoList({QStringLiteral("*.dvr"), QStringLiteral("*.map")}, QDir::Files))
        QFile::copy(f.filePath(), stage + QLatin1Char('/') + f.fileName());
    if (!window.OpenProject((stage + QLatin1Char('/') + project.fileName()).toStdString())) return 1;
    window.lv1->setCurrentItem(window.lv1->topLevelItem(window.lv1->topLevelItemCount() - 1));
    window.ShowOptionPage(argc == 4 ? std::atoi(argv[3]) : 2);
    window.SetStatusText("Ready");
    window.show();
    QApplication::processEvents();
    if (!window.grab().save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
