// duvra: the desktop program. The first start opens the main window on the user's settings and data folder;
// a later start hands its command line (a project, and "/r" to convert it) to the running window and ends.
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QUrl>

#include "duvra/system/SystemRoutines.h"
#include "duvra/ui/CommandChannel.h"
#include "duvra/ui/ProgramFolder.h"
#include "duvra/ui/MainWindow.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    duvra::ui::SetProgramIdentity();

    auto settings = duvra::UserSettings();
    const std::string command = duvra::ui::CommandLineText(QApplication::arguments().mid(1), QDir::currentPath());
    duvra::ui::CommandChannel channel;
    if (!channel.Listen()) {
        // Another instance runs: it gets the command, or (its window busy with a job) nobody does.
        if (duvra::ui::CommandChannel::Send(command, *settings) != duvra::ui::CommandChannel::HandOver::NoInstance)
            return 0;
        channel.Listen();  // it ended meanwhile
    }

    const std::string folder = duvra::ui::PrepareProgramFolder();
    auto prompts = std::make_shared<duvra::ui::DesktopPrompts>(nullptr);
    duvra::ui::MainWindow window(settings, prompts, folder);
    prompts->Owner(&window);
    window.Commands().Channel(&channel);
    window.Load();
    window.show();
    // The program's own command line, once the window is in view: a conversion it asks for shows its progress.
    window.Commands().Process(command);
    return QApplication::exec();
}
