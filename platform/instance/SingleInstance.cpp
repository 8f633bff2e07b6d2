#include "platform/instance/SingleInstance.h"

#include "platform/instance/AppMessage.h"
#include "platform/instance/AppSocket.h"
#include "shared/core/Log.h"
#include "shared/ipc/UnixSocket.h"

#include <QLocalSocket>
#include <QTimer>
#include <QVariant>

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace sorvik::platform {

namespace {

const Log &log()
{
    static const Log log("com.qetra.DiskSorvik", "instance");
    return log;
}

bool fromOurUser(qintptr descriptor)
{
    UnixSocket socket(static_cast<int>(descriptor));
    const bool same = socket.peerIsSameUser();
    socket.release(); // the descriptor stays the QLocalSocket's
    return same;
}

} // namespace

SingleInstance::SingleInstance(std::string folder, Options options, QObject *parent)
    : QObject(parent)
    , m_folder(std::move(folder))
    , m_options(options)
    , m_lock(QString::fromStdString(AppSocket::lockPath(m_folder, m_options.name)))
{
    // The lock is held for the life of the app; only a holder that died leaves it stale.
    m_lock.setStaleLockTime(std::chrono::milliseconds::zero());
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::admit);
}

SingleInstance::~SingleInstance()
{
    // Closing the server ends the callers still waiting, and their end must not reach an instance that is
    // being destroyed; the server, their parent, deletes them.
    for (QLocalSocket *socket : std::exchange(m_waiting, {}))
        socket->disconnect(this);
    m_server.close(); // removes the socket file while we still hold the lock
}

std::string SingleInstance::socketPath() const
{
    return AppSocket::socketPath(m_folder, m_options.name);
}

bool SingleInstance::waitForExit(pid_t pid, std::chrono::milliseconds limit)
{
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0)
        return errno == ESRCH;
    pollfd exited { fd, POLLIN, 0 };
    int ready;
    do
        ready = ::poll(&exited, 1, static_cast<int>(limit.count()));
    while (ready < 0 && errno == EINTR);
    ::close(fd);
    return ready > 0;
}

SingleInstance::Claim SingleInstance::claim(std::optional<pid_t> replacing, std::chrono::milliseconds waitLimit)
{
    if (replacing && !waitForExit(*replacing, waitLimit))
        log().error("The instance being replaced is still running; waiting for its lock.");
    if (!m_lock.tryLock(replacing ? waitLimit : std::chrono::milliseconds::zero())) {
        if (m_lock.error() == QLockFile::LockFailedError)
            return Claim::Running;
        log().error("The single-instance lock cannot be created; running on our own.");
        return Claim::Unavailable;
    }
    // Holding the lock, any socket file left there is a dead instance's.
    const auto path = QString::fromStdString(socketPath());
    QLocalServer::removeServer(path);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server.listen(path)) {
        log().error("The app socket cannot be opened: " + m_server.errorString().toStdString());
        m_lock.unlock();
        return Claim::Unavailable;
    }
    return Claim::First;
}

void SingleInstance::admit()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        if (!fromOurUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // A launch sends its line as soon as it is connected, so the newest caller is the likeliest to be
        // one; whoever waited longest has had its chance.
        while (!m_waiting.empty() && static_cast<int>(m_waiting.size()) >= m_options.maxWaiting)
            drop(m_waiting.front());
        m_waiting.push_back(socket);
        auto *timer = new QTimer(socket);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, socket, [this, socket] { drop(socket); });
        timer->start(m_options.firstLineTimeout);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readLine(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { drop(socket); });
        readLine(socket);
    }
}

void SingleInstance::readLine(QLocalSocket *socket)
{
    if (!socket->canReadLine()) {
        if (static_cast<std::size_t>(socket->bytesAvailable()) > m_options.lineLimit)
            drop(socket);
        return;
    }
    const QByteArray line = socket->readLine(static_cast<qint64>(m_options.lineLimit) + 2);
    if (!line.endsWith('\n'))
        return drop(socket);
    deliver(socket, line.chopped(1));
}

void SingleInstance::deliver(QLocalSocket *socket, const QByteArray &line)
{
    const auto urls = AppMessage::decode(line);
    if (urls)
        socket->write("ok\n");
    socket->flush();
    drop(socket);
    if (!urls)
        return;
    if (urls->isEmpty())
        emit reopenRequested();
    else
        emit linksReceived(*urls);
}

void SingleInstance::drop(QLocalSocket *socket)
{
    // Every path ends here once; the property marks a socket already let go.
    if (socket->property("dropped").toBool())
        return;
    socket->setProperty("dropped", true);
    std::erase(m_waiting, socket);
    socket->disconnect(this);
    socket->disconnectFromServer();
    socket->deleteLater();
}

} // namespace sorvik::platform

#include "moc_SingleInstance.cpp"
