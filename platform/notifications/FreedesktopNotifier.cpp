/*
 * Posts notices over D-Bus without blocking and opens a notice's link when the server reports an
 * action on it. requestPermission asks the server for its capabilities and remembers whether
 * bodies are markup, which post needs to know, so it should be answered before the first post.
 * When a post succeeds, posted records the server's id under the tag, for replacing the notice
 * later, and the link under the id, for actionInvoked to find.
 */
#include "platform/notifications/FreedesktopNotifier.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace sorvik::platform {
namespace {

QString fromStd(const std::string &text)
{
    return QString::fromStdString(text);
}

QDBusMessage call(const char *method)
{
    return QDBusMessage::createMethodCall(FreedesktopNotifier::kService, FreedesktopNotifier::kPath,
                                          FreedesktopNotifier::kInterface, method);
}

// Tells a desktop without a notification server, which is a plain "not granted", from a call that
// failed for another reason and is reported as an error.
bool meansNoServer(const QDBusError &error)
{
    return error.type() == QDBusError::ServiceUnknown ||
        error.name() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
}

} // namespace

FreedesktopNotifier::FreedesktopNotifier(OpenLink openLink, QDBusConnection connection, QObject *parent)
    : QObject(parent)
    , m_openLink(std::move(openLink))
    , m_connection(std::move(connection))
{
    if (m_connection.isConnected()) {
        m_connection.connect(kService, kPath, kInterface, "ActionInvoked", this, SLOT(actionInvoked(uint, QString)));
    }
}

void FreedesktopNotifier::requestPermission(PermissionAnswer answer)
{
    if (!m_connection.isConnected()) {
        answer(false, std::string("no session bus"));
        return;
    }
    // The watcher is a child of this object, so destroying the notifier also discards pending
    // replies and their callbacks never touch a dead object.
    auto *watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(call("GetCapabilities")), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, answer](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        QDBusPendingReply<QStringList> reply = *w;
        if (reply.isError()) {
            if (meansNoServer(reply.error()))
                answer(false, std::nullopt);
            else
                answer(false, reply.error().message().toStdString());
            return;
        }
        m_markup = reply.value().contains(QStringLiteral("body-markup"));
        answer(true, std::nullopt);
    });
}

void FreedesktopNotifier::post(const DesktopNotice &notice, Posted done)
{
    if (!m_connection.isConnected()) {
        done(std::string("no session bus"));
        return;
    }
    const auto known = m_idByTag.find(notice.tag);
    // Zero asks the server for a new notice; a known id asks it to replace that one.
    const uint replaced = known == m_idByTag.end() ? 0 : known->second;
    // With markup on, a body such as "a<b" must go out as "a&lt;b", or the server would read a
    // tag; without markup the entities would show as typed.
    const QString body = m_markup ? fromStd(notice.body).toHtmlEscaped() : fromStd(notice.body);
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QString::fromLatin1(kDesktopEntry));
    // The hint must travel as a D-Bus byte, hence the explicit uchar; 1 is normal urgency.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(1));
    // The list holds pairs of action key and label, so these two strings are one action.
    const QStringList actions = notice.link.empty() ? QStringList() : QStringList { "default", "Open Disk Sorvik" };

    auto message = call("Notify");
    // The closing -1 leaves the display time to the server.
    message << QString::fromLatin1(kAppName) << replaced << QString::fromLatin1(kDesktopEntry) << fromStd(notice.title)
            << body << actions << hints << -1;
    auto *watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, notice, replaced, done](QDBusPendingCallWatcher *w) {
                w->deleteLater();
                QDBusPendingReply<uint> reply = *w;
                if (reply.isError()) {
                    done(reply.error().message().toStdString());
                    return;
                }
                posted(notice, replaced, reply.value());
                done(std::nullopt);
            });
}

void FreedesktopNotifier::posted(const DesktopNotice &notice, uint replaced, uint id)
{
    // The server may answer with another id than the one to replace. If 5 was replaced but 9 comes
    // back, the link of 5 is dropped and the tag moves to 9; if 5 comes back, its link is simply
    // overwritten below.
    if (replaced != 0 && replaced != id)
        m_linkById.erase(replaced);
    m_idByTag[notice.tag] = id;
    if (notice.link.empty())
        m_linkById.erase(id);
    else
        m_linkById[id] = notice.link;
}

void FreedesktopNotifier::actionInvoked(uint id, const QString & /*action*/)
{
    // Every server reports a click on the notice itself as the "default" action; any other action of
    // ours opens the same link.
    const auto found = m_linkById.find(id);
    // The signal also reports notices of other programs, whose ids are not in the map and are
    // ignored.
    if (found != m_linkById.end() && m_openLink)
        m_openLink(found->second);
}

} // namespace sorvik::platform

#include "moc_FreedesktopNotifier.cpp"
