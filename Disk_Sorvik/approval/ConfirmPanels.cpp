/*
 * Carries each connection from the approval socket through a first-come queue to a panel. accept()
 * queues it and starts gathering its facts in the background, gathered() fills them in, showNext()
 * turns the front entry into m_current, and close() retires that panel and brings up the next.
 * Callbacks that start on other threads go through the shared relay and hold a reference to it, so
 * the relay outlives this object when they do.
 */
#include "Disk_Sorvik/approval/ConfirmPanels.h"

#include "Disk_Sorvik/approval/ConfirmPanelModel.h"
#include "Disk_Sorvik/approval/ConfirmPanelWindow.h"
#include "shared/approvals/ApprovalSocketPath.h"
#include "shared/core/Log.h"
#include "shared/settings/SettingsStore.h"

#include <mutex>

namespace sorvik {
namespace {

const Log &log()
{
    static const Log instance("com.qetra.DiskSorvik", "approvals");
    return instance;
}

} // namespace

// Hands work from the server's, reading and gathering threads to the main executor while the panels
// exist, and drops it afterwards: those threads can outlive the panels and the main executor. Work
// already queued checks attached() before it touches the panels.
class ConfirmPanels::Relay final : public Executor
{
public:
    explicit Relay(Executor &target)
        : m_target(&target)
    { }

    void post(Task task) override
    {
        std::lock_guard lock(m_mutex);
        if (m_target)
            m_target->post(std::move(task));
    }
    TimerId postAfter(Duration delay, Task task) override
    {
        // Held during the forwarded call too, so detach() waits for a call in progress and no
        // thread still uses the target once it returns. After that a timer request gets id 0 and
        // its task is dropped.
        std::lock_guard lock(m_mutex);
        return m_target ? m_target->postAfter(delay, std::move(task)) : 0;
    }
    void cancel(TimerId id) override
    {
        std::lock_guard lock(m_mutex);
        if (m_target)
            m_target->cancel(id);
    }
    void detach()
    {
        std::lock_guard lock(m_mutex);
        m_target = nullptr;
    }
    bool attached()
    {
        std::lock_guard lock(m_mutex);
        return m_target != nullptr;
    }

private:
    std::mutex m_mutex;
    Executor *m_target;
};

struct ConfirmPanels::Current
{
    Connection connection;
    std::unique_ptr<ConfirmPanelModel> model;
    // Declared after the model so that it is destroyed first: its view keeps a reference to the
    // model.
    std::unique_ptr<ConfirmPanelWindow> panel;
};

ConfirmPanels::ConfirmPanels(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_relay(std::make_shared<Relay>(m_services.main))
{ }

ConfirmPanels::~ConfirmPanels()
{
    // Nothing reaches the main thread for us from here on, and no engine is left waiting.
    m_relay->detach();
    // Stopped before the connections are closed, and after the relay is detached, so a connection
    // that still arrives is closed instead of queued.
    stop();
    for (const auto &waiting : m_waiting)
        waiting.connection->close();
    if (m_current)
        m_current->connection->close();
}

std::optional<std::string> ConfirmPanels::defaultSocketPath()
{
    const Environment environment = currentEnvironment();
    const auto data = ApprovalServer::dataDirectory(environment);
    return data ? ApprovalServer::socketPath(*data, environment) : std::nullopt;
}

void ConfirmPanels::startUnlessSnapshotting(const SettingsStore &defaults)
{
    const auto area = defaults.value(kSnapshotAreaKey);
    // Any text counts, even an empty one; a value of another type does not keep the socket closed.
    if (area && std::holds_alternative<std::string>(*area))
        return;
    start();
}

void ConfirmPanels::start()
{
    if (m_server)
        return;
    const auto path = m_services.socketPath();
    if (!path)
        return;
    auto server = std::make_unique<ApprovalServer>(*path, *m_relay);
    const bool started = server->start([this, relay = m_relay](std::shared_ptr<ApprovalConnection> connection) {
        if (relay->attached())
            accept(connection);
        else
            connection->close();
    });
    if (!started)
        return;
    // Kept only after a successful start, so isListening() stays false after a failure and the
    // check at the top lets a later call through.
    m_server = std::move(server);
    log().info("Approval requests are answered.");
}

void ConfirmPanels::stop()
{
    if (!m_server)
        return;
    m_server->stop();
    m_server.reset();
}

bool ConfirmPanels::isBusy() const
{
    return m_current || !m_waiting.empty();
}

ConfirmPanelModel *ConfirmPanels::currentModel() const
{
    return m_current ? m_current->model.get() : nullptr;
}

ConfirmPanelWindow *ConfirmPanels::currentPanel() const
{
    return m_current ? m_current->panel.get() : nullptr;
}

void ConfirmPanels::setBusy()
{
    // m_busy holds the last announced state, so the signal fires on real changes only. Closing a
    // panel while two requests wait leaves isBusy() true and emits nothing; closing the last one
    // emits once.
    if (m_busy == isBusy())
        return;
    m_busy = isBusy();
    Q_EMIT busyChanged();
}

void ConfirmPanels::accept(const Connection &connection)
{
    // Tested before the push, so the queue tops out at 16 besides the shown panel: with 16
    // waiting, the next connection is closed without a panel.
    if (m_waiting.size() >= kMaxWaiting) {
        connection->close();
        return;
    }
    // Queued before it is watched, so an early end of the connection finds its entry to remove.
    // Empty facts mark it as not ready.
    m_waiting.push_back({ connection, std::nullopt });
    // The reading thread keeps the relay alive for as long as it may post to it.
    connection->watch(*m_relay, [this, relay = m_relay, connection](const ApprovalConnection::Event &event) {
        if (relay->attached())
            handleEvent(event, connection);
    });
    // The gather function is copied into the task, so the background thread does not read this
    // object; it is used again only in the posted step, after the check.
    m_services.background.post([this, relay = m_relay, gather = m_services.gather, connection] {
        AskFacts facts = gather(connection->peerPID(), connection->request());
        relay->post([this, relay, connection, facts = std::move(facts)]() mutable {
            if (relay->attached())
                gathered(connection, std::move(facts));
        });
    });
    setBusy();
}

void ConfirmPanels::gathered(const Connection &connection, AskFacts facts)
{
    // A connection that ended while its facts were gathered has no entry left, and the facts are
    // dropped.
    for (auto &waiting : m_waiting) {
        if (waiting.connection == connection)
            waiting.facts = std::move(facts);
    }
    showNext();
}

void ConfirmPanels::handleEvent(const ApprovalConnection::Event &event, const Connection &connection)
{
    if (m_current && m_current->connection == connection) {
        // This can run the close callback, which empties m_current, so only the event is read
        // afterwards.
        m_current->model->handle(event);
        if (event.kind == ApprovalConnection::Event::Kind::outcome && !event.outcome.declined)
            emit deletionEnded();
        return;
    }
    if (event.kind != ApprovalConnection::Event::Kind::ended)
        return;
    // An engine that gave up before its turn is never shown.
    std::erase_if(m_waiting, [&](const Waiting &waiting) { return waiting.connection == connection; });
    // The removed entry may have held up the queue: if the front one ends before its facts arrive
    // and the second has its own, the second is shown now.
    setBusy();
    showNext();
}

void ConfirmPanels::showNext()
{
    // The oldest request goes first, even when a later one is ready sooner.
    if (m_current || m_waiting.empty() || !m_waiting.front().facts)
        return;
    Waiting next = std::move(m_waiting.front());
    m_waiting.pop_front();
    const Connection connection = next.connection;
    auto current = std::make_unique<Current>();
    current->connection = connection;
    current->model = std::make_unique<ConfirmPanelModel>(
        connection->request(), std::move(*next.facts), m_services.main,
        [connection](std::string_view line) { connection->reply(line); }, [this, connection] { close(connection); });
    current->panel = std::make_unique<ConfirmPanelWindow>(*current->model);
    // Set before the panel is presented, so events for this connection already reach its model.
    // Busy needs no update, as the request only moves from waiting to shown.
    m_current = std::move(current);
    log().info("An approval panel is shown.");
    m_current->panel->present();
    m_current->model->arm();
}

void ConfirmPanels::close(const Connection &connection)
{
    if (!m_current || m_current->connection != connection)
        return;
    // Emptying m_current first makes a repeated close of the same connection return at the check
    // above, and lets showNext() fill the place.
    std::shared_ptr<Current> closing = std::move(m_current);
    closing->panel->hide();
    connection->close();
    log().info("The approval panel is closed.");
    // The panel and its model go once the click or message that closed them has been handled.
    m_services.main.post([closing] {});
    setBusy();
    showNext();
}

} // namespace sorvik

#include "moc_ConfirmPanels.cpp"
