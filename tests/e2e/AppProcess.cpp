/*
 * Runs the app as a child process inside a temporary home and lets a test steer it by signals,
 * later launches and what it logs. The constructor lays out the folders and fixes the environment,
 * so preferences come next and a start after them. The app's standard error is then gathered into
 * whole lines only when a call asks for it: counting, waiting for a line and waiting for the exit
 * all pull in what has arrived. Later launches and runs of the engine get the same environment, so
 * they meet the app in the same folders. Process ids are judged through /proc, which also covers
 * processes that are not children of the test.
 */
#include "tests/e2e/AppProcess.h"
#include "tests/support/TestPaths.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace sorvik::test {
namespace {

const QString kApp = QString::fromStdString((TestPaths::bin() / "disk-sorvik").string());
// Made canonical because enginePid() compares it with the /proc exe link, which the kernel gives
// with symbolic links resolved.
const std::string kEngine = std::filesystem::canonical(TestPaths::engine()).string();

std::string procText(qint64 pid, const char *file)
{
    return readFile("/proc/" + std::to_string(pid) + "/" + file);
}

// The parent and state fields of /proc/<pid>/stat, read after the last ')'.
std::optional<std::pair<qint64, char>> parentAndState(qint64 pid)
{
    // The program name stands in parentheses and may itself hold spaces or ')', so only the last
    // ')' is a sure mark. With "42 (a) b) S 7 ...", close is 8, the state is at 10 and the
    // parent's id starts at 12; stoll stops at the space after it.
    const std::string stat = procText(pid, "stat");
    const auto close = stat.rfind(')');
    if (close == std::string::npos || close + 4 > stat.size())
        return std::nullopt;
    const char state = stat[close + 2];
    return std::pair { std::stoll(stat.substr(close + 4)), state };
}

} // namespace

AppProcess::AppProcess(Monitor monitor)
{
    for (const char *folder : { "config", "state", "data", "cache", "engine", "container", "runtime" })
        m_home.mkdir(folder);
    ::chmod((m_home / "runtime").c_str(), 0700);
    if (monitor == Monitor::off)
        setPreference("DiskSorvikMonitorOff", "true");
    m_process.setProcessEnvironment(environment());
    // Standard error stays a channel of its own because readLog() takes the log from there.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.setStandardOutputFile(QProcess::nullDevice());
}

AppProcess::~AppProcess()
{
    // A test that stops at a failed ASSERT gets here with the app still running.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(int(kPatience.count()));
    }
}

QProcessEnvironment AppProcess::environment() const
{
    const auto at = [this](const char *name) {
        return QString::fromStdString((m_home / name).string());
    };
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Nothing of the desktop the tests run in may reach the app.
    for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_CURRENT_DESKTOP" })
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), QString::fromStdString(m_home.path().string()));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), at("config"));
    env.insert(QStringLiteral("XDG_STATE_HOME"), at("state"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), at("data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), at("cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), at("runtime"));
    env.insert(QStringLiteral("SORVIK_DATA_DIR"), at("engine"));
    env.insert(QStringLiteral("SORVIK_GROUP_CONTAINER"), at("container"));
    // The app writes its figures in US English, as the test programs expect them.
    env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));
    return env;
}

void AppProcess::setPreference(const std::string &key, const std::string &jsonValue)
{
    const auto file = m_home / "config/com.qetra.DiskSorvik/com.qetra.DiskSorvik.json";
    std::filesystem::create_directories(file.parent_path());
    std::string text = readFile(file);
    // Reopens the object by cutting its last brace: {"a":1} becomes {"a":1, and then takes the new
    // pair and a brace. The value goes in as it is, so a string must bring its own quotes.
    text = text.empty() ? "{" : text.substr(0, text.rfind('}')) + ",";
    std::ofstream(file) << text << '"' << key << "\":" << jsonValue << "}";
}

void AppProcess::start(const QStringList &links)
{
    m_process.start(kApp, links);
    m_process.waitForStarted(int(kPatience.count()));
}

void AppProcess::startWithItsLogUnread()
{
    int pipe[2];
    // With the read end closed, each write to the other end fails as a broken pipe.
    ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
    ::close(pipe[0]);
    const int unread = pipe[1];
    // Runs in the child once its standard channels are set up; dup2 clears close-on-exec.
    m_process.setChildProcessModifier([unread] { ::dup2(unread, STDERR_FILENO); });
    m_process.start(kApp, {});
    m_process.waitForStarted(int(kPatience.count()));
    ::close(unread);
}

void AppProcess::readLog()
{
    m_pending += QString::fromUtf8(m_process.readAllStandardError());
    // Text after the last newline waits in m_pending: "a\nb" logs "a" and keeps "b" until its own
    // newline comes.
    qsizetype end;
    while ((end = m_pending.indexOf(QLatin1Char('\n'))) >= 0) {
        m_log << m_pending.left(end);
        m_pending.remove(0, end + 1);
    }
}

int AppProcess::countLog(const QString &text)
{
    readLog();
    return int(m_log.filter(text).size());
}

bool AppProcess::waitForLog(const QString &text, Duration limit)
{
    QDeadlineTimer deadline(limit.count());
    while (countLog(text) == 0) {
        // The app may have written its line just before it ended or the time ran out, so the log
        // is counted once more before giving up.
        if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
            return countLog(text) > 0;
        m_process.waitForReadyRead(100);
    }
    return true;
}

std::optional<qint64> AppProcess::enginePid() const
{
    for (const auto &entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const qint64 pid = std::stoll(name);
        const auto parent = parentAndState(pid);
        // A process may vanish during the walk, or its link may be unreadable; the error code
        // turns that into an empty path, which matches nothing, instead of an exception.
        std::error_code error;
        if (parent && parent->first == this->pid() &&
            std::filesystem::read_symlink(entry.path() / "exe", error).string() == kEngine)
            return pid;
    }
    return std::nullopt;
}

std::optional<std::string> AppProcess::runEngine(const QStringList &arguments, Duration limit) const
{
    QProcess engine;
    engine.setProcessEnvironment(environment());
    engine.setStandardErrorFile(QProcess::nullDevice());
    engine.start(QString::fromStdString(kEngine), arguments);
    if (!engine.waitForFinished(int(limit.count()))) {
        engine.kill();
        engine.waitForFinished();
        return std::nullopt;
    }
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    if (engine.exitStatus() != QProcess::NormalExit || engine.exitCode() != 0)
        return std::nullopt;
    return engine.readAllStandardOutput().toStdString();
}

int AppProcess::launchAgain(const QStringList &links, Duration limit, Screen screen)
{
    QProcess later;
    QProcessEnvironment env = environment();
    if (screen == Screen::unreachable)
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")); // and no DISPLAY
    later.setProcessEnvironment(env);
    later.setStandardOutputFile(QProcess::nullDevice());
    later.setStandardErrorFile(QProcess::nullDevice());
    later.start(kApp, links);
    if (!later.waitForFinished(int(limit.count()))) {
        later.kill();
        later.waitForFinished();
        return -1;
    }
    return later.exitStatus() == QProcess::NormalExit ? later.exitCode() : -1;
}

std::unique_ptr<QProcess> AppProcess::startAnother(const QStringList &arguments) const
{
    // Standard error is left unread here for the caller. The caller owns the process, and
    // destroying a QProcess that still runs kills it.
    auto another = std::make_unique<QProcess>();
    another->setProcessEnvironment(environment());
    another->setStandardOutputFile(QProcess::nullDevice());
    another->start(kApp, arguments);
    another->waitForStarted(int(kPatience.count()));
    return another;
}

// Call it while the app runs: without a process pid() is 0, and kill() would then signal the
// test's own process group.
int AppProcess::terminate(Duration limit)
{
    ::kill(pid_t(pid()), SIGTERM);
    return waitForExit(limit);
}

int AppProcess::waitForExit(Duration limit)
{
    QDeadlineTimer deadline(limit.count());
    while (m_process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        m_process.waitForFinished(100);
        readLog();
    }
    // Collects the lines written between the last read and the exit.
    readLog();
    if (m_process.state() != QProcess::NotRunning)
        return -1;
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

bool processEnded(qint64 pid, std::chrono::milliseconds limit)
{
    QDeadlineTimer deadline(limit.count());
    for (;;) {
        const auto parent = parentAndState(pid);
        if (!parent || parent->second == 'Z' || parent->second == 'X')
            return true;
        // Checked after the look at /proc, so a limit of 0 still looks once and tells how things
        // stand now.
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
}

} // namespace sorvik::test
