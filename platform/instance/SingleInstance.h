#pragma once
// Makes the first launch of the app the only one: it holds the lock file and listens on the app socket;
// later launches find the lock taken and pass their links to it (RunningApp::send) instead of opening
// a second window. Each connection must come from our own user and send one bounded line in time; when
// every place is taken, the connection that has waited longest gives its place to the newest, so callers
// that say nothing cannot keep a launch out. Lives on the main thread; links arrive as signals there.

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QStringList>

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <sys/types.h>

class QLocalSocket;

namespace sorvik::platform {

class SingleInstance : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        std::chrono::milliseconds firstLineTimeout { 10'000 };
        std::size_t lineLimit = 64 * 1024;
        // Connections still owing their line; a further one takes the place of the one waiting longest.
        int maxWaiting = 16;
        // The base name of the lock and socket files in the folder.
        std::string name = "app";
    };

    enum class Claim {
        First, // this instance holds the lock and listens
        Running, // another instance holds the lock: forward the links to it and exit
        Unavailable, // neither lock nor socket could be set up: run on our own
    };

    // folder: AppSocket::folder, which holds <name>.lock and <name>.sock.
    SingleInstance(std::string folder, Options options, QObject *parent = nullptr);
    explicit SingleInstance(std::string folder, QObject *parent = nullptr)
        : SingleInstance(std::move(folder), Options {}, parent)
    { }
    ~SingleInstance() override;

    // Takes the lock and starts listening. A relaunch names the instance it replaces: the claim first
    // waits (at most waitLimit) for that process to end, so the new instance never meets the old one.
    Claim claim(std::optional<pid_t> replacing = std::nullopt,
                std::chrono::milliseconds waitLimit = std::chrono::seconds(30));

    std::string socketPath() const;

    // True once pid has ended (or never existed); false when it still runs after limit.
    static bool waitForExit(pid_t pid, std::chrono::milliseconds limit);

signals:
    // Links a later launch (or the monitor, or the widget host) asked the app to open, in order.
    void linksReceived(const QStringList &urls);
    // A launch without links: show the window again.
    void reopenRequested();

private:
    void admit();
    void readLine(QLocalSocket *socket);
    void deliver(QLocalSocket *socket, const QByteArray &line);
    void drop(QLocalSocket *socket);

    const std::string m_folder;
    const Options m_options;
    QLockFile m_lock;
    QLocalServer m_server;
    std::deque<QLocalSocket *> m_waiting; // oldest first
};

} // namespace sorvik::platform
