/*
 * Turns the Exec line of a desktop entry into a program with arguments and starts it detached. The
 * raw value passes through three steps whose order matters: string escapes are undone, the line is
 * split at unquoted blanks, then field codes are expanded word by word. Because expansion comes
 * last, a name or path containing spaces stays one argument. The installed check and the launch
 * share this path, so an entry with a malformed Exec line is passed over.
 */
#include "platform/DesktopLauncher.h"

#include "platform/DesktopEntries.h"
#include "platform/X11Preference.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <array>
#include <optional>
#include <utility>

namespace sorvik::platform {
namespace {

// The escapes of every string value, undone before the Exec quoting rules apply.
QString unescapeString(const QString &value)
{
    // Backslashes are handled twice, here and inside quotes later: "\\$5" in the file becomes
    // "\$5" here, and splitting then gives $5.
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A backslash at the very end has nothing to escape and is kept; the size test also stops
        // the read of the next character from running past the end.
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case 's':
            out += QLatin1Char(' ');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case '\\':
            out += QLatin1Char('\\');
            break;
        default:
            // An unknown escape keeps its backslash, so the quoting step can still act on it.
            out += c;
            out += next;
            break;
        }
    }
    return out;
}

// Words split at unquoted spaces; inside double quotes a backslash keeps the next character.
std::optional<QStringList> splitQuoted(const QString &line)
{
    QStringList words;
    QString word;
    // Tracked apart from the word's text so that an empty pair of quotes counts: a "" b gives
    // three words, the middle one empty. Runs of blanks add none.
    bool inWord = false;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == QLatin1Char('"'))
                quoted = false;
            else if (c == QLatin1Char('\\') && i + 1 < line.size())
                word += line.at(++i);
            else
                word += c;
        } else if (c == QLatin1Char('"')) {
            // A quote may open in the middle of a word and doesn't end it: a"b c"d is the single
            // word ab cd.
            quoted = true;
            inWord = true;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted)
        return std::nullopt;
    if (inWord)
        words << word;
    return words;
}

// One word with its field codes expanded; none for an unknown code.
std::optional<QStringList> expand(const QString &word, const QString &name, const QString &icon, const QString &file)
{
    // Only a word that is exactly %i is accepted, since it becomes two arguments; inside a longer
    // word the code counts as unknown and the whole line is refused.
    if (word == QLatin1String("%i"))
        return icon.isEmpty() ? QStringList() : QStringList { QStringLiteral("--icon"), icon };
    static const QString dropped = QStringLiteral("fFuUdDnNvm");
    QString out;
    for (qsizetype i = 0; i < word.size(); ++i) {
        if (word.at(i) != QLatin1Char('%')) {
            out += word.at(i);
            continue;
        }
        // A lone % at the end of a word is malformed; returning here also keeps the next read in
        // range.
        if (i + 1 == word.size())
            return std::nullopt;
        // With the name Disk, --title=%c%% becomes --title=Disk%. Codes in the dropped list add
        // nothing, and the text around them stays.
        const QChar code = word.at(++i);
        if (code == QLatin1Char('%'))
            out += QLatin1Char('%');
        else if (code == QLatin1Char('c'))
            out += name;
        else if (code == QLatin1Char('k'))
            out += file;
        else if (!dropped.contains(code))
            return std::nullopt;
    }
    // A word that was nothing but a file or URL code stands for no argument at all.
    if (out.isEmpty() && word.size() == 2)
        return QStringList();
    // An empty word that was written as "" has size 0, not 2, so it gets here and is kept as an
    // empty argument.
    return QStringList { out };
}

} // namespace

QStringList DesktopLauncher::arguments(const QString &exec, const QString &name, const QString &icon,
                                       const QString &file)
{
    const std::optional<QStringList> words = splitQuoted(unescapeString(exec));
    if (!words)
        return {};
    QStringList result;
    for (const QString &word : *words) {
        // One bad word empties the whole result, so a half-understood command is never returned.
        const std::optional<QStringList> expanded = expand(word, name, icon, file);
        if (!expanded)
            return {};
        result << *expanded;
    }
    return result;
}

bool DesktopLauncher::isInstalled(const QString &file)
{
    // Values come from the entry as written, so the escapes must be undone before the lookup. An
    // entry without TryExec is judged by its Exec program alone.
    const QString tryExec = unescapeString(DesktopEntries::value(file, QStringLiteral("TryExec")));
    if (!tryExec.isEmpty() && QStandardPaths::findExecutable(tryExec).isEmpty())
        return false;
    const QStringList command = arguments(DesktopEntries::value(file, QStringLiteral("Exec")));
    return !command.isEmpty() && !QStandardPaths::findExecutable(command.constFirst()).isEmpty();
}

bool DesktopLauncher::launchFirst(const QStringList &desktopIds)
{
    for (const QString &id : desktopIds) {
        const QString file = DesktopEntries::find(id);
        if (file.isEmpty() || !isInstalled(file))
            continue;
        const QStringList command =
            arguments(DesktopEntries::value(file, QStringLiteral("Exec")),
                      DesktopEntries::value(file, QStringLiteral("Name")), DesktopEntries::iconName(file), file);
        QProcess process;
        // The first word exists because isInstalled already got a non-empty command from the same
        // Exec value, and filling in the name, icon and file can only add words.
        process.setProgram(QStandardPaths::findExecutable(command.constFirst()));
        process.setArguments(command.mid(1));
        process.setProcessEnvironment(X11Preference::childEnvironment());
        const QString path = DesktopEntries::value(file, QStringLiteral("Path"));
        // A Path that is absent or no longer a folder falls back to the root folder.
        process.setWorkingDirectory(QFileInfo(path).isDir() ? path : QStringLiteral("/"));
        // The first installed entry settles the result: if it fails to start, later ids are not
        // tried.
        return process.startDetached();
    }
    return false;
}

QStringList DesktopLauncher::systemMonitors(const QString &currentDesktops)
{
    static const std::array<std::pair<QLatin1String, QStringList>, 7> byDesktop { {
        { QLatin1String("GNOME"),
          { QStringLiteral("org.gnome.SystemMonitor"), QStringLiteral("gnome-system-monitor") } },
        { QLatin1String("KDE"),
          { QStringLiteral("org.kde.plasma-systemmonitor"), QStringLiteral("org.kde.ksysguard") } },
        { QLatin1String("XFCE"), { QStringLiteral("xfce4-taskmanager"), QStringLiteral("org.xfce.taskmanager") } },
        { QLatin1String("MATE"), { QStringLiteral("mate-system-monitor") } },
        { QLatin1String("X-Cinnamon"),
          { QStringLiteral("gnome-system-monitor"), QStringLiteral("org.gnome.SystemMonitor") } },
        { QLatin1String("LXDE"), { QStringLiteral("lxtask") } },
        { QLatin1String("LXQt"), { QStringLiteral("qps") } },
    } };
    QStringList ids;
    // For "ubuntu:GNOME", the first name matches no row and the second puts the two GNOME ids in
    // front.
    for (const QString &desktop : currentDesktops.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        for (const auto &[name, monitors] : byDesktop) {
            if (desktop.compare(name, Qt::CaseInsensitive) == 0)
                ids << monitors;
        }
    }
    // The whole table follows, so an unknown or empty desktop name still yields candidates.
    for (const auto &[name, monitors] : byDesktop)
        ids << monitors;
    // Keeps the first occurrence of each id, so the current desktop's order wins: X-Cinnamon has
    // gnome-system-monitor ahead of org.gnome.SystemMonitor, although the GNOME row lists them the
    // other way round.
    ids.removeDuplicates();
    return ids;
}

} // namespace sorvik::platform
