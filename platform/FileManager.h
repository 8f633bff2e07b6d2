#pragma once
// Shows files in the desktop's file manager with them selected, through the freedesktop FileManager1
// interface on the session bus; when no file manager answers there, the folder that holds the first
// file is opened instead. Never waits: the answer is handled later on the calling thread's event loop,
// and the caller learns whether anything could show the files.

#include <QDBusConnection>
#include <QString>
#include <QStringList>

#include <functional>

namespace sorvik::platform {

class FileManager
{
public:
    static constexpr char kService[] = "org.freedesktop.FileManager1";
    static constexpr char kPath[] = "/org/freedesktop/FileManager1";
    static constexpr char kInterface[] = "org.freedesktop.FileManager1";

    // Whether something was started to open the folder.
    using OpenFolder = std::function<bool(const QString &folder)>;
    // Whether the files were shown, or their folder opened.
    using Shown = std::function<void(bool shown)>;

    // Tests name a stand-in service and catch the fallback; by default the folder is handed to the
    // desktop's opener (xdg-open).
    explicit FileManager(QDBusConnection connection = QDBusConnection::sessionBus(),
                         QString service = QString::fromLatin1(kService), OpenFolder openFolder = {});

    // Absolute paths; nothing happens for an empty list (and shown is not called).
    void showItems(const QStringList &paths, Shown shown = {}) const;

    // The folder that holds path ("/" for a file at the top).
    static QString folderOf(const QString &path);
    // False when no app is set to open folders, or the desktop's opener cannot start.
    static bool openWithDesktop(const QString &folder);

private:
    QDBusConnection m_connection;
    QString m_service;
    OpenFolder m_openFolder;
};

} // namespace sorvik::platform
