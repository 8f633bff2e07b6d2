/*
 * Keeps the autostart file in step with whether widgets are placed. sync() removes the file when
 * none is, and otherwise writes it if it is missing or equals the older text of our own entry.
 * entryText() builds the content, with the executable's path quoted for Exec and escaped for
 * TryExec, which follow different rules. Failures are logged and returned as false.
 */
#include "Disk_Sorvik_Widgets/host/WidgetAutostart.h"

#include "shared/core/Log.h"

#include <QFile>
#include <QSaveFile>

#include <cstdlib>
#include <system_error>

namespace sorvik {
namespace {

const Log &autostartLog()
{
    static const Log log("com.qetra.DiskSorvik.Widgets", "host");
    return log;
}

} // namespace

WidgetAutostart::WidgetAutostart(std::filesystem::path autostartFolder, QString executable)
    : m_folder(std::move(autostartFolder))
    , m_executable(std::move(executable))
{ }

std::filesystem::path WidgetAutostart::defaultFolder()
{
    const char *config = std::getenv("XDG_CONFIG_HOME");
    // The XDG rules ask for an absolute path, so a relative value is passed over in favour of the
    // folder under HOME.
    if (config && config[0] == '/')
        return std::filesystem::path(config) / "autostart";
    const char *home = std::getenv("HOME");
    return std::filesystem::path(home ? home : "") / ".config" / "autostart";
}

bool WidgetAutostart::exists() const
{
    std::error_code ec;
    // With an error code the check does not throw; a failed check counts as no file.
    return std::filesystem::exists(filePath(), ec);
}

bool WidgetAutostart::sync(bool anyPlaced) const
{
    std::error_code ec;
    if (!anyPlaced) {
        // Removing a file that is not there sets no error, so calling this again with nothing
        // placed still succeeds.
        std::filesystem::remove(filePath(), ec);
        if (ec)
            autostartLog().error("The widgets' login entry could not be removed: " + ec.message());
        return !ec;
    }
    if (exists() && !isOlderEntryOfOurs())
        return true;
    std::filesystem::create_directories(m_folder, ec);
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failed write
    // leaves the entry from before untouched.
    QSaveFile file(QString::fromStdString(filePath().string()));
    if (!ec && file.open(QIODevice::WriteOnly)) {
        file.write(entryText(m_executable).toUtf8());
        if (file.commit())
            return true;
    }
    autostartLog().error("The widgets' login entry could not be written to " + filePath().string());
    return false;
}

// Entries written before they carried TryExec are brought up to date, as long as nobody changed them;
// an entry the user edited or switched off stays as it is.
bool WidgetAutostart::isOlderEntryOfOurs() const
{
    QFile file(QString::fromStdString(filePath().string()));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The older text is today's text without its TryExec line, and the file must equal it exactly.
    // The line removed here has to match the one entryText() writes, escapes included; otherwise
    // nothing is taken out and no older entry is recognised.
    QString older = entryText(m_executable);
    older.remove(QStringLiteral("TryExec=") + escapeString(m_executable) + QLatin1Char('\n'));
    return QString::fromUtf8(file.readAll()) == older;
}

// A plain argument is returned as it is; an empty one becomes a pair of quotes, so it still counts
// as an argument. The loop's backslashes are doubled afterwards, so the order matters: /opt/a$b
// becomes /opt/a\$b, then /opt/a\\$b, then gets its quotes.
QString WidgetAutostart::quoteArgument(const QString &argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`=%");
    const bool plain = std::none_of(argument.begin(), argument.end(), [](QChar c) { return reserved.contains(c); });
    if (plain && !argument.isEmpty())
        return argument;
    QString quoted;
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // Inside the key's value a backslash is itself escaped once more.
    quoted.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    // A single percent sign would start a field code in Exec, so 50% is written as 50%%.
    quoted.replace(QLatin1String("%"), QLatin1String("%%"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Only a space at the very start needs an escape, as blanks after the equals sign are not part of
// the value: a leading space turns into \s, while the one inside "a b" stays.
QString WidgetAutostart::escapeString(const QString &value)
{
    QString escaped;
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == QLatin1Char('\\'))
            escaped += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            escaped += QLatin1String("\\n");
        else if (c == QLatin1Char('\t'))
            escaped += QLatin1String("\\t");
        else if (c == QLatin1Char('\r'))
            escaped += QLatin1String("\\r");
        else if (c == QLatin1Char(' ') && i == 0)
            escaped += QLatin1String("\\s");
        else
            escaped += c;
    }
    return escaped;
}

// TryExec: once the package is removed, the session skips the entry instead of failing to start the
// host at every login.
QString WidgetAutostart::entryText(const QString &executable)
{
    // One arg() call with all three texts fills the places in a single pass, so a %2 inside the
    // executable's path is not taken for a place to fill, as it could be with chained calls.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Disk Sorvik Widgets\n"
                          "Comment=Shows the Disk Sorvik widgets you placed on the desktop\n"
                          "Icon=com.qetra.DiskSorvik\n"
                          "Exec=%1 %2\n"
                          "TryExec=%3\n"
                          "Terminal=false\n"
                          "NoDisplay=true\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(quoteArgument(executable), QLatin1String(kPlacedArgument), escapeString(executable));
}

} // namespace sorvik
