#include "platform/instance/RunningApp.h"

#include "platform/instance/AppMessage.h"
#include "shared/ipc/UnixSocket.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QThread>

namespace sorvik::platform {

namespace {

enum class Connection { Ours, Absent, Foreign };

// Connected to our own user's app, or left unconnected.
Connection connectToOurApp(QLocalSocket &socket, const std::string &socketPath, int msecs)
{
    socket.connectToServer(QString::fromStdString(socketPath));
    if (!socket.waitForConnected(msecs)) {
        const auto error = socket.error();
        socket.abort();
        const bool absent = error == QLocalSocket::ServerNotFoundError || error == QLocalSocket::ConnectionRefusedError;
        return absent ? Connection::Absent : Connection::Foreign;
    }
    UnixSocket peer(static_cast<int>(socket.socketDescriptor()));
    const bool ours = peer.peerIsSameUser();
    peer.release();
    if (ours)
        return Connection::Ours;
    socket.abort();
    return Connection::Foreign;
}

int remaining(const QDeadlineTimer &deadline)
{
    return static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0));
}

} // namespace

bool RunningApp::isListening(const std::string &socketPath)
{
    QLocalSocket socket;
    const bool listening = connectToOurApp(socket, socketPath, 1000) == Connection::Ours;
    socket.abort();
    return listening;
}

RunningApp::Delivery RunningApp::send(const std::string &socketPath, const QStringList &urls,
                                      std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    QLocalSocket socket;
    for (;;) {
        const auto connection = connectToOurApp(socket, socketPath, remaining(deadline));
        if (connection == Connection::Ours)
            break;
        if (connection == Connection::Foreign)
            return Delivery::Refused;
        if (deadline.hasExpired())
            return Delivery::NotRunning;
        QThread::msleep(50); // the app may hold its lock but not listen yet
    }
    socket.write(AppMessage::encode(urls));
    if (!socket.waitForBytesWritten(remaining(deadline)))
        return Delivery::Refused;
    while (!socket.canReadLine() && socket.waitForReadyRead(remaining(deadline))) { }
    return socket.readLine(16) == "ok\n" ? Delivery::Delivered : Delivery::Refused;
}

} // namespace sorvik::platform
