#pragma once
// The real app (bin/disk-sorvik) started end to end for a test: offscreen, in a home of its own (HOME, the
// XDG folders, the engine's data, the shared container and the runtime folder all inside one temporary
// folder), its log read line by line so the test can wait on what it says. Later launches with the same
// home reach it through its app socket, as a desktop's would.

#include "tests/support/TempDir.h"

#include <QProcess>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace sorvik::test {

class AppProcess
{
public:
    using Duration = std::chrono::milliseconds;
    static constexpr Duration kPatience { 30'000 };

    // Whether the app registers the background monitor at launch. By default it does not: a monitor it
    // started would outlive the test.
    enum class Monitor { off, runs };

    explicit AppProcess(Monitor monitor = Monitor::off);
    ~AppProcess();

    const TempDir &home() const { return m_home; }
    // Writes one preference of the app's own domain before it starts.
    void setPreference(const std::string &key, const std::string &jsonValue);

    void start(const QStringList &links = {});
    // Started with a standard error nobody reads any more, as after `disk-sorvik 2>&1 | head -1` or a
    // closed terminal: the log cannot be waited on.
    void startWithItsLogUnread();
    qint64 pid() const { return m_process.processId(); }

    // Waits until the log has shown a line containing text (also an earlier one); false after the time.
    bool waitForLog(const QString &text, Duration limit = kPatience);
    // Log lines containing text, so far.
    int countLog(const QString &text);
    const QStringList &log() const { return m_log; }

    // The engine the app runs now, if any: its child running our build's engine.
    std::optional<qint64> enginePid() const;

    // Where a later launch is told to draw: offscreen, or on an X display that is not there (a launch
    // that looks for its display then fails).
    enum class Screen { offscreen, unreachable };
    // A later launch with the same home; its exit status (-1 when it did not end in time).
    int launchAgain(const QStringList &links, Duration limit = kPatience, Screen screen = Screen::offscreen);
    // A later launch with the same home, left running: the test reads its log and ends it.
    std::unique_ptr<QProcess> startAnother(const QStringList &arguments) const;

    // Runs our build's engine by hand in the app's home (its data folder too); its standard output, or
    // none when it did not end well in time.
    std::optional<std::string> runEngine(const QStringList &arguments, Duration limit = kPatience) const;

    // SIGTERM, as a logout sends; the exit status once it has ended (-1 when it did not end in time).
    int terminate(Duration limit = kPatience);
    // Waits for the app to end by itself; its exit status (-1 when it did not end in time).
    int waitForExit(Duration limit = kPatience);

private:
    QProcessEnvironment environment() const;
    void readLog();

    TempDir m_home;
    QProcess m_process;
    QString m_pending;
    QStringList m_log;
};

// True once no process with this id runs any more (a zombie counts as ended).
bool processEnded(qint64 pid, std::chrono::milliseconds limit);

} // namespace sorvik::test
