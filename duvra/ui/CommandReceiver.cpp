/*
 * Connects the window to the command channel. Attach installs the channel's caption source and
 * listener; the listener, Receive, reads the command line the sending start saved in the settings
 * and runs it through Process. When that starts a conversion, the reply to the sender is deferred
 * until the conversion's Finished signal.
 */
#include "duvra/ui/CommandReceiver.h"

#include <memory>

#include "duvra/ui/CommandChannel.h"
#include "duvra/ui/ConversionController.h"
#include "duvra/ui/MainWindow.h"

namespace duvra::ui {

void CommandReceiver::Attach() {
    Detach();
    if (!channel_) return;
    channel_->Caption = [this] { return window_.windowTitle(); };
    channel_->Listener = [this] { Receive(); };
    channel_->Attach();
}

void CommandReceiver::Detach() {
    if (channel_) channel_->Detach();
}

void CommandReceiver::Process(const std::string& commandLine) {
    const Command command = ParseCommand(commandLine);
    // An empty path does nothing, even when the run switch is set.
    if (command.path.empty()) return;
    window_.Projects().Open(command.path);
    if (command.run) window_.StartConversion();
}

void CommandReceiver::Receive() {
    window_.BringToFront();
    // Returning without DeferReply lets the channel answer the sender at once.
    if (window_.IsBusy()) return;  // the command is dropped
    SettingsStore& settings = window_.Settings();
    // Synced first so that the value the sending start saved and synced is the one read here.
    settings.Sync();
    std::string command = settings.GetSetting("Settings", CommandChannel::kCommandValue, "");
    const auto first = command.find_first_not_of(' ');
    command = first == std::string::npos ? std::string()
                                         : command.substr(first, command.find_last_not_of(' ') - first + 1);
    try {
        Process(command);
    } catch (const std::exception&) {
        // The sender waits for the listener's return whatever happened.
    }
    // A conversion it started runs on: the sender waits until it has ended.
    if (window_.Conversion().Running() && channel_) {
        channel_->DeferReply();
        // The connection is shared with its own lambda so that the first Finished disconnects it,
        // and later conversions do not answer the sender again.
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(&window_.Conversion(), &ConversionController::Finished, channel_,
                                       [channel = channel_, connection] {
                                           QObject::disconnect(*connection);
                                           channel->FinishCommand();
                                       });
    }
}

}  // namespace duvra::ui
