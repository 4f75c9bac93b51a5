// Command lines and the single running instance. A later start of the program hands its command line to the
// running main window through a local endpoint private to the user, named after the command message and the
// user, and waits until the window has carried the command out.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <string_view>

#include "duvra/settings/SettingsStore.h"

class QLocalServer;
class QLocalSocket;

namespace duvra::ui {

// A command line taken apart: the project to open (empty for none) and the run switch.
struct Command {
    std::string path;
    bool run = false;
    bool operator==(const Command&) const = default;
};

// The whole command line is one path: a trailing "/r" (any case) sets the run switch and goes together with
// the character before it; the rest is trimmed and loses every double quote. A switch with nothing before it
// is an empty command.
Command ParseCommand(std::string_view commandLine);

// The command line as one text from the program's arguments (the program itself not included): paths are made
// absolute against folder, since the running instance that may carry them out works in another folder;
// arguments holding a space are quoted.
std::string CommandLineText(const QStringList& arguments, const QString& folder);

class CommandChannel : public QObject {
public:
    // The caption test, the message name and the settings value that carries the command.
    static constexpr const char* kMessageName = "WM_DUVRA_COMMAND";
    static constexpr const char* kCommandValue = "DuvraCommand";

    // The user's endpoint: in the user's runtime folder, named after the message and the user's id.
    static QString EndpointName();

    // What a later start's hand-over came to.
    enum class HandOver {
        NoInstance,  // nobody listens: this start is the first instance
        NoWindow,    // a running instance, but its window's caption does not begin with the title: command lost
        Delivered,   // the running window took the command and has carried it out
    };
    // Run by a later start: finds the running instance, writes commandLine to the settings value and waits
    // until the running window's listener has returned.
    static HandOver Send(const std::string& commandLine, SettingsStore& settings,
                         const QString& endpoint = EndpointName());

    explicit CommandChannel(QObject* parent = nullptr);
    ~CommandChannel() override;

    // Takes the endpoint (clearing one a crashed instance left behind); false when another instance holds it.
    bool Listen(const QString& endpoint = EndpointName());
    QString Endpoint() const;

    // The running window's caption, read for every start that connects.
    std::function<QString()> Caption;
    // Runs for every command that arrives while attached; the sender waits until it returns, or, when the
    // listener called DeferReply, until FinishCommand.
    std::function<void()> Listener;
    // For the listener: the command goes on after the listener returns (a conversion on its own thread).
    void DeferReply() noexcept { deferred_ = true; }
    // The deferred command has ended: its sender is answered, and the next command is taken.
    void FinishCommand();
    bool Attached() const noexcept { return attached_; }
    void Attach() noexcept { attached_ = true; }
    void Detach() noexcept { attached_ = false; }

private:
    void NewConnection();
    void Receive(QLocalSocket* socket);
    void Reply(QLocalSocket* socket);

    QLocalServer* server_;
    bool attached_ = false;
    bool running_ = false;
    bool deferred_ = false;
    QPointer<QLocalSocket> waiting_;  // the sender of the deferred command
};

}  // namespace duvra::ui
