#pragma once
// The app's side of the approval socket: it opens the socket once, keeps every engine that asks in
// a first-come queue, and shows one approval panel at a time, naming the program that asked. The
// engine's later messages go to the panel of their connection; a panel closes with its connection
// before the next one shows. An approving answer only ever comes from a shown panel whose primary
// button the user pressed.

#include "Disk_Sorvik/approval/AskFacts.h"
#include "SorvikKit/approvals/ApprovalServer.h"

#include <QObject>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace sorvik {

class ConfirmPanelModel;
class ConfirmPanelWindow;
class SettingsStore;

class ConfirmPanels : public QObject
{
    Q_OBJECT
public:
    // Connections waiting for their turn; further ones are closed at once.
    static constexpr std::size_t kMaxWaiting = 16;
    // A preference that, holding a text, keeps the socket closed (the app then only draws pictures).
    static constexpr std::string_view kSnapshotAreaKey = "DiskSorvikSnapshotArea";

    using Gather = std::function<AskFacts(pid_t peer, const ApprovalRequest &request)>;
    using SocketPath = std::function<std::optional<std::string>()>;

    struct Services
    {
        Executor &main;
        // Where the facts of a request are gathered: it reads /proc and the file system.
        Executor &background;
        Gather gather = AskFacts::gather;
        SocketPath socketPath = defaultSocketPath;
    };

    explicit ConfirmPanels(Services services, QObject *parent = nullptr);
    ~ConfirmPanels() override;

    // The engine's data folder's socket in the per-user temporary folder, from this process's environment.
    static std::optional<std::string> defaultSocketPath();

    // At launch: start() unless the preferences hold a text under kSnapshotAreaKey.
    void startUnlessSnapshotting(const SettingsStore &defaults);
    // Opens the socket unless it is open; a failure is silent, and a later call tries again.
    void start();
    // Closes the socket. Shown and queued requests stay as they are.
    void stop();
    bool isListening() const { return m_server != nullptr; }
    // A panel shows or a request waits: the app must stay.
    bool isBusy() const;

    ConfirmPanelModel *currentModel() const;
    ConfirmPanelWindow *currentPanel() const;
    std::size_t waitingCount() const { return m_waiting.size(); }

Q_SIGNALS:
    void busyChanged();
    // An approved deletion ended (whatever it freed): what the app shows may have changed.
    void deletionEnded();

private:
    using Connection = std::shared_ptr<ApprovalConnection>;
    struct Waiting
    {
        Connection connection;
        // Known once gathered; the request is shown only then.
        std::optional<AskFacts> facts;
    };
    struct Current;
    class Relay;

    void accept(const Connection &connection);
    void gathered(const Connection &connection, AskFacts facts);
    void handleEvent(const ApprovalConnection::Event &event, const Connection &connection);
    void showNext();
    void close(const Connection &connection);
    void setBusy();

    Services m_services;
    std::shared_ptr<Relay> m_relay;
    std::unique_ptr<ApprovalServer> m_server;
    std::deque<Waiting> m_waiting;
    std::unique_ptr<Current> m_current;
    bool m_busy = false;
};

} // namespace sorvik
