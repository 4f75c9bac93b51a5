// Carries out command lines for the window: the program's own and those that later starts hand over through
// the command channel. A handed-over command brings the window forward and, unless a job runs, opens its
// project and converts it when asked to.
#pragma once

#include <string>

namespace duvra::ui {

class CommandChannel;
class MainWindow;

class CommandReceiver {
public:
    explicit CommandReceiver(MainWindow& window) : window_(window) {}

    // The channel through which later starts hand over their command lines; listened to from Attach to
    // Detach.
    void Channel(CommandChannel* channel) noexcept { channel_ = channel; }
    void Attach();
    void Detach();

    // A command line: the project to open and the run switch "/r". See ParseCommand.
    void Process(const std::string& commandLine);
    // What a handed-over command does: the window comes forward and, unless busy, carries the command out.
    void Receive();

private:
    MainWindow& window_;
    CommandChannel* channel_ = nullptr;
};

}  // namespace duvra::ui
