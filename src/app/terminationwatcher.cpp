/*
 * Turns SIGTERM and SIGINT into a quit of the Qt event loop on Unix. The constructor opens a
 * socket pair and makes its write end non-blocking. It then watches the read end with a
 * QSocketNotifier and installs a handler for both signals that only writes one byte. The
 * notifier's slot runs on the GUI thread, reads a byte and calls QCoreApplication::quit. The pair
 * is a file-level global, which the destructor closes after restoring default signal handling.
 */
#include "terminationwatcher.h"

#include "logcategories.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX
// [0] read by the GUI thread, [1] written by the signal handler.
int signalPipe[2] = {-1, -1};
const int WatchedSignals[] = {SIGTERM, SIGINT};

void onTerminationSignal(int)
{
    const char byte = 1;
    // Only async-signal-safe calls here. The write end does not block: when the
    // pipe is full, a quit is already pending.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, sizeof byte);
}
#endif

} // namespace

TerminationWatcher::TerminationWatcher(QObject* parent)
    : QObject(parent)
{
#ifdef Q_OS_UNIX
    // If the pair cannot be made, no notifier or handler is installed, m_notifier stays null and
    // the destructor does nothing.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    ::fcntl(signalPipe[1], F_SETFL, ::fcntl(signalPipe[1], F_GETFL) | O_NONBLOCK);
    m_notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationWatcher::onSignalled);
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : WatchedSignals)
        ::sigaction(signal, &action, nullptr);
#endif
}

TerminationWatcher::~TerminationWatcher()
{
#ifdef Q_OS_UNIX
    if (!m_notifier)
        return;
    // Default handling comes back before the pair is closed, so a late signal no longer writes
    // into a closed descriptor.
    for (int signal : WatchedSignals)
        ::signal(signal, SIG_DFL);
    delete m_notifier;
    m_notifier = nullptr;
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
#endif
}

void TerminationWatcher::onSignalled()
{
#ifdef Q_OS_UNIX
    char byte = 0;
    // Takes one byte off the read end; any bytes left from further signals activate the notifier
    // again.
    [[maybe_unused]] const ssize_t read = ::read(signalPipe[0], &byte, sizeof byte);
#endif
    qCInfo(catWindow) << "Asked to stop; closing the window";
    QCoreApplication::quit();
}
