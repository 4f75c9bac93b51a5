#include "duvra/ui/CommandChannel.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>

#include "duvra/messages/ProgramMessages.h"

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace duvra::ui {

namespace {

// One line each way: the running window's caption, then the command, then the reply once it is carried out.
constexpr char kCaptionTag[] = "CAPTION ";
constexpr char kCommand[] = "COMMAND\n";
constexpr char kDone[] = "DONE\n";
constexpr int kConnectMs = 5000;

bool IsSpace(char c) { return c == ' '; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

QString UserId() {
#ifdef Q_OS_UNIX
    return QString::number(::getuid());
#else
    QString name = qEnvironmentVariable("USERNAME");
    return name.isEmpty() ? QStringLiteral("user") : name;
#endif
}

}  // namespace

Command ParseCommand(std::string_view commandLine) {
    Command command;
    std::string_view text = commandLine;
    if (text.size() >= 2) {
        const std::string_view tail = text.substr(text.size() - 2);
        if (tail[0] == '/' && (tail[1] == 'r' || tail[1] == 'R')) {
            command.run = true;
            text.remove_suffix(std::min<std::size_t>(3, text.size()));
        }
    }
    std::string path(Trim(text));
    std::erase(path, '"');
    command.path = std::move(path);
    return command;
}

std::string CommandLineText(const QStringList& arguments, const QString& folder) {
    QStringList parts;
    for (const QString& argument : arguments) {
        QString part = argument;
        if (argument.compare(QLatin1String("/r"), Qt::CaseInsensitive) != 0 && !argument.isEmpty())
            part = QDir::cleanPath(QDir(folder).absoluteFilePath(argument));
        if (part.contains(QLatin1Char(' '))) part = QLatin1Char('"') + part + QLatin1Char('"');
        parts << part;
    }
    return parts.join(QLatin1Char(' ')).toLocal8Bit().toStdString();
}

QString CommandChannel::EndpointName() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::tempPath();
    return folder + QLatin1Char('/') + QLatin1String(kMessageName) + QLatin1Char('-') + UserId();
}

CommandChannel::HandOver CommandChannel::Send(const std::string& commandLine, SettingsStore& settings,
                                              const QString& endpoint) {
    QLocalSocket socket;
    socket.connectToServer(endpoint);
    if (!socket.waitForConnected(kConnectMs)) return HandOver::NoInstance;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(kConnectMs)) return HandOver::NoWindow;
    }
    const QByteArray line = socket.readLine();
    const QByteArray caption = line.mid(static_cast<qsizetype>(sizeof kCaptionTag - 1));
    // Only the main window's caption begins with the title, and only while it shows no percentage.
    if (!line.startsWith(kCaptionTag) || !caption.startsWith(QByteArray(ProgramTitle))) return HandOver::NoWindow;
    settings.SaveSetting("Settings", kCommandValue, commandLine);
    settings.Sync();
    socket.write(kCommand);
    if (!socket.waitForBytesWritten(kConnectMs)) return HandOver::NoWindow;
    // Synchronous: the running window may ask questions and convert before it answers.
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(-1)) break;
    }
    return HandOver::Delivered;
}

CommandChannel::CommandChannel(QObject* parent) : QObject(parent), server_(new QLocalServer(this)) {
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, [this] { NewConnection(); });
}

CommandChannel::~CommandChannel() = default;

bool CommandChannel::Listen(const QString& endpoint) {
    // Asked first: listening with access options replaces an existing endpoint instead of failing.
    QLocalSocket probe;
    probe.connectToServer(endpoint);
    if (probe.waitForConnected(kConnectMs)) return false;  // a running instance holds it
    // What is left is from an instance that did not end cleanly.
    QLocalServer::removeServer(endpoint);
    return server_->listen(endpoint);
}

QString CommandChannel::Endpoint() const { return server_->fullServerName(); }

void CommandChannel::NewConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        const QString caption = Caption ? Caption() : QString();
        socket->write(QByteArray(kCaptionTag) + caption.toUtf8().replace('\n', ' ') + '\n');
        socket->flush();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Receive(socket); });
    }
}

void CommandChannel::Receive(QLocalSocket* socket) {
    if (!socket->canReadLine()) return;
    const QByteArray line = socket->readLine();
    if (line != kCommand) {
        socket->disconnectFromServer();
        return;
    }
    // A command that arrives while another is carried out (during its questions or its conversion) is
    // dropped like one that arrives while a job runs.
    if (!attached_ || !Listener || running_) {
        Reply(socket);
        return;
    }
    QPointer<QLocalSocket> guard(socket);  // the sender may give up while the command runs
    running_ = true;
    deferred_ = false;
    Listener();
    if (deferred_) {
        waiting_ = guard;
        return;
    }
    running_ = false;
    Reply(guard);
}

void CommandChannel::FinishCommand() {
    if (!deferred_) return;
    deferred_ = false;
    running_ = false;
    Reply(waiting_);
    waiting_.clear();
}

void CommandChannel::Reply(QLocalSocket* socket) {
    if (socket && socket->state() == QLocalSocket::ConnectedState) {
        socket->write(kDone);
        socket->flush();
        socket->disconnectFromServer();
    }
}

}  // namespace duvra::ui
