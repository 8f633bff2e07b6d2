/*
 * Carries a termination signal from the handler into the event loop through a pipe: the handler
 * writes a byte, the notifier wakes on the read end, and the application is asked to quit. The
 * write end is global because a handler is given no object, so only one instance may exist at a
 * time.
 */
#include "Disk_Sorvik/app/QuitOnSignals.h"

#include "shared/core/Log.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <array>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace sorvik {
namespace {

constexpr std::array kSignals { SIGTERM, SIGINT, SIGHUP };
// The handler may only write to a descriptor; the event loop reads the other end.
volatile sig_atomic_t g_writeEnd = -1;

void handle(int number)
{
    // write() may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const char byte = char(number);
    if (g_writeEnd >= 0) [[maybe_unused]]
        const auto written = ::write(g_writeEnd, &byte, 1);
    errno = saved;
}

} // namespace

QuitOnSignals::QuitOnSignals(QObject *parent)
    : QObject(parent)
{
    // Non-blocking ends keep a full pipe from stalling the handler and let the draining loop stop
    // once the pipe is empty.
    if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        Log("com.qetra.DiskSorvik", "app").error("Cannot watch for termination signals.");
        return;
    }
    g_writeEnd = m_pipe[1];
    m_notifier = new QSocketNotifier(m_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitOnSignals::received);
    struct sigaction action
    {
    };
    action.sa_handler = handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : kSignals)
        ::sigaction(number, &action, nullptr);
}

QuitOnSignals::~QuitOnSignals()
{
    // The default handlers return before the pipe closes, or a late signal would write to a closed
    // descriptor.
    for (const int number : kSignals)
        std::signal(number, SIG_DFL);
    g_writeEnd = -1;
    for (const int fd : m_pipe)
        if (fd >= 0)
            ::close(fd);
}

void QuitOnSignals::received()
{
    char bytes[16];
    while (::read(m_pipe[0], bytes, sizeof bytes) > 0) { }
    QCoreApplication::quit();
}

} // namespace sorvik

#include "moc_QuitOnSignals.cpp"
