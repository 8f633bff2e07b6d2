#include "platform/QuitOnSignal.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace sorvik::platform {
namespace {

// A signal handler can only reach this through a global: it writes one byte, the event loop reads it.
int g_pipe[2] = { -1, -1 };
volatile sig_atomic_t g_asked = 0;

constexpr int kSignals[] = { SIGTERM, SIGINT, SIGHUP };

// A main thread that does not get back to its event loop in time (stuck in a long layout, say) is
// ended the way SIGTERM ends a program that does not handle it.
constexpr unsigned kGraceSeconds = 5;

void endNow(int /*signal*/)
{
    ::signal(SIGTERM, SIG_DFL);
    ::raise(SIGTERM);
}

} // namespace

QuitOnSignal::QuitOnSignal(QObject *parent)
    : QObject(parent)
{
    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [] {
        char byte;
        while (::read(g_pipe[0], &byte, 1) > 0) { }
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
}

QuitOnSignal::~QuitOnSignal()
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
}

void QuitOnSignal::handle(int /*signal*/)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_pipe[1], &byte, 1);
    if (!g_asked) {
        g_asked = 1;
        ::signal(SIGALRM, endNow);
        ::alarm(kGraceSeconds);
    }
    errno = saved;
}

} // namespace sorvik::platform

#include "moc_QuitOnSignal.cpp"
