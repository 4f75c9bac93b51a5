// duvra: the desktop program. Opens the main window on the user's settings and data folder.
#include <QApplication>
#include <QDesktopServices>
#include <QUrl>

#include "duvra/jobs/mWindowsRoutines.h"
#include "duvra/ui/ProgramFolder.h"
#include "duvra/ui/frmMain.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Duvra"));
    QApplication::setApplicationName(QStringLiteral("duvra"));
    QApplication::setApplicationDisplayName(QStringLiteral("Duvra"));
    QApplication::setDesktopFileName(QStringLiteral("org.velkor.Duvra"));  // the installed desktop entry

    duvra::mWindowsRoutines::SetShellOpenHandler([](const std::string& path) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromLocal8Bit(path)));
    });
    const std::string folder = duvra::ui::PrepareProgramFolder();
    auto prompts = std::make_shared<duvra::ui::DesktopPrompts>(nullptr);
    duvra::ui::frmMain window(duvra::UserSettings(), prompts, folder);
    prompts->Owner(&window);
    window.Form_Load();
    window.show();
    // A project named on the command line is opened at once.
    const QStringList args = QApplication::arguments();
    if (args.size() > 1 && !args.at(1).startsWith(QLatin1Char('-')))
        window.OpenProject(args.at(1).toLocal8Bit().toStdString());
    return QApplication::exec();
}
