// Showing files in the file manager: the FileManager1 call with the files' URIs, the folder opened
// instead when no file manager answers on the bus, and the caller told whether anything showed them.

#include "platform/FileManager.h"
#include "tests/platform/SessionBusTest.h"

#include <QDBusMessage>
#include <QDBusVirtualObject>

using namespace sorvik;
using namespace sorvik::platform;

namespace {

// A file manager as far as ShowItems goes: it records what it was asked to show.
class FakeFileManager final : public QDBusVirtualObject
{
public:
    // One entry for each accepted ShowItems call, holding its arguments in order.
    QList<QVariantList> shown;

    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        // Returning false leaves the message unhandled, and QtDBus answers the caller with an
        // error.
        if (message.interface() != QLatin1String(FileManager::kInterface) ||
            message.member() != QLatin1String("ShowItems"))
            return false;
        shown << message.arguments();
        // The empty reply is what tells the caller that the files were shown; without it the call
        // would stay pending until it timed out.
        connection.send(message.createReply());
        return true;
    }
};

class FileManagerTest : public test::SessionBusTest
{
protected:
    void SetUp() override
    {
        SessionBusTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be checked here
        // before the bus is used.
        if (IsSkipped())
            return;
        ASSERT_TRUE(m_server.registerVirtualObject(QString::fromLatin1(FileManager::kPath), &fake));
    }
    // QtDBus keeps the named connection after the fixture is gone, and the next test gets the same
    // one back. The path is therefore freed before this fake is destroyed.
    void TearDown() override { m_server.unregisterObject(QString::fromLatin1(FileManager::kPath)); }

    FakeFileManager fake;
    // Tests address this connection by its unique name, so they need not claim the well-known
    // name, which a real file manager may hold.
    QDBusConnection m_server =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-file-manager"));
};

} // namespace

TEST_F(FileManagerTest, TheFileManagerIsAskedToShowEveryFileSelected)
{
    QStringList opened;
    // The callback stands in for opening a folder: it notes the path and returns whether that
    // worked.
    FileManager manager(QDBusConnection::sessionBus(), m_server.baseService(), [&](const QString &folder) {
        opened << folder;
        return true;
    });
    // The paths need escaping in a URI: the space becomes %20, ú becomes its UTF-8 bytes %C3%BA,
    // and # becomes %23, as it would otherwise start a fragment.
    manager.showItems({ QStringLiteral("/home/ann/Videos/holiday 2023.mkv"), QStringLiteral("/home/ann/Música/a#b") });
    ASSERT_TRUE(test::runEventsUntil([&] { return !fake.shown.isEmpty(); }));
    const QVariantList arguments = fake.shown.front();
    ASSERT_EQ(arguments.size(), 2);
    EXPECT_EQ(arguments[0].toStringList(),
              (QStringList { QStringLiteral("file:///home/ann/Videos/holiday%202023.mkv"),
                             QStringLiteral("file:///home/ann/M%C3%BAsica/a%23b") }));
    EXPECT_EQ(arguments[1].toString(), QString()) << "no startup id";
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(FileManagerTest, WithoutAFileManagerTheFolderOfTheFirstFileOpens)
{
    QStringList opened;
    // Nobody owns this name, so the bus answers the call with an error and only then is the folder
    // opened. That is why the test has to run events first.
    FileManager manager(QDBusConnection::sessionBus(), QStringLiteral("org.qetra.DiskSorvik.Test.NoFileManager"),
                        [&](const QString &folder) {
                            opened << folder;
                            return true;
                        });
    manager.showItems({ QStringLiteral("/home/ann/Videos/holiday.mkv"), QStringLiteral("/tmp/other") });
    ASSERT_TRUE(test::runEventsUntil([&] { return !opened.isEmpty(); }));
    // Only the first file counts: /tmp, the folder of the second one, is not opened.
    EXPECT_EQ(opened, QStringList { QStringLiteral("/home/ann/Videos") });

    opened.clear();
    // A connection name that was never connected gives a disconnected object. No call can be sent,
    // so the folder opens inside showItems and no events are needed before the check.
    FileManager disconnected(QDBusConnection(QStringLiteral("never-connected")), m_server.baseService(),
                             [&](const QString &folder) {
                                 opened << folder;
                                 return true;
                             });
    disconnected.showItems({ QStringLiteral("/report.txt") });
    // The parent of a file in the root is "/", not an empty path.
    EXPECT_EQ(opened, QStringList { QStringLiteral("/") }) << "no bus: the folder opens at once";
    disconnected.showItems({});
    // The count is still 1 from the call before, so an empty list opened no folder.
    EXPECT_EQ(opened.size(), 1) << "nothing to show";
    EXPECT_TRUE(fake.shown.isEmpty());
}

TEST_F(FileManagerTest, TheCallerLearnsWhetherAnythingShowedTheFiles)
{
    struct Case
    {
        const char *what;
        QString service;
        // What the folder callback returns, that is, whether a folder could be opened.
        bool folderOpens;
        bool shown;
    };
    // In the first row the folder callback would fail, so true can only come from the file
    // manager's reply. The other two rows share a name nobody owns and differ only in whether the
    // folder opens.
    const Case cases[] = {
        { "the file manager showed them", m_server.baseService(), false, true },
        { "no file manager, the folder opened", QStringLiteral("org.qetra.DiskSorvik.Test.NoFileManager"), true, true },
        { "nothing could open the folder", QStringLiteral("org.qetra.DiskSorvik.Test.NoFileManager"), false, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Empty until the callback has run, which keeps "not answered yet" apart from the answer
        // false.
        std::optional<bool> shown;
        FileManager manager(QDBusConnection::sessionBus(), c.service, [&](const QString &) { return c.folderOpens; });
        manager.showItems({ QStringLiteral("/home/ann/report.pdf") }, [&](bool answer) { shown = answer; });
        ASSERT_TRUE(test::runEventsUntil([&] { return shown.has_value(); }));
        EXPECT_EQ(*shown, c.shown);
    }

    std::optional<bool> shown;
    FileManager disconnected(QDBusConnection(QStringLiteral("never-connected")), m_server.baseService(),
                             [](const QString &) { return false; });
    disconnected.showItems({ QStringLiteral("/report.txt") }, [&](bool answer) { shown = answer; });
    // Checked without running events: on a disconnected bus the answer arrives before showItems
    // returns.
    EXPECT_EQ(shown, std::optional<bool>(false)) << "no bus and nothing to open the folder";
}
