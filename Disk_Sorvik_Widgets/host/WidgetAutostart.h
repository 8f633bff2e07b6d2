#pragma once
// The login entry that brings the placed widgets back: an XDG autostart file that starts the host with
// --placed, present only while at least one widget is placed. An entry the user switched off in their
// startup settings is left as they set it while widgets remain.

#include <QString>

#include <filesystem>

namespace sorvik {

class WidgetAutostart
{
public:
    static constexpr const char *kFileName = "com.qetra.DiskSorvik.Widgets.desktop";
    static constexpr const char *kPlacedArgument = "--placed";

    // autostartFolder: ${XDG_CONFIG_HOME:-~/.config}/autostart; executable: the host to start.
    WidgetAutostart(std::filesystem::path autostartFolder, QString executable);

    static std::filesystem::path defaultFolder();

    // Writes the entry when widgets are placed and none is there; removes it when none is placed.
    // False when the file could not be written or removed.
    bool sync(bool anyPlaced) const;
    bool exists() const;
    std::filesystem::path filePath() const { return m_folder / kFileName; }

    static QString entryText(const QString &executable);
    // A path as one argument of a desktop entry's Exec key.
    static QString quoteArgument(const QString &argument);
    // A text as the value of a string key (TryExec): its escapes, no quoting.
    static QString escapeString(const QString &value);

private:
    bool isOlderEntryOfOurs() const;

    std::filesystem::path m_folder;
    QString m_executable;
};

} // namespace sorvik
