/*
 * Carries SIGTERM and SIGHUP out of signal context into Qt's event loop. The signal handler counts
 * the signal and writes a byte to one end of a socket pair; a notifier on the other end drains it
 * and calls the given handler. The count can be read without the event loop running.
 */
#include "platform/core/TerminationRequest.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>

#include "platform/core/PlatformError.h"

namespace platform {

namespace {

// The signal handler may only write to this socket; the event loop reads the other end.
int g_signalSocket[2] = {-1, -1};
std::atomic<unsigned> g_requestCount{0};

void noteSignal(int) {
    const int savedErrno = errno;
    g_requestCount.fetch_add(1, std::memory_order_relaxed);
    const char byte = 1;
    // A full socket drops the byte without blocking; the unread ones already wake the loop.
    [[maybe_unused]] const ssize_t written = ::write(g_signalSocket[0], &byte, 1);
    errno = savedErrno;
}

}  // namespace

void OnTerminationRequest(QObject* context, std::function<void()> handler) {
    if (g_signalSocket[0] == -1) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalSocket) !=
            0)
            throw PlatformError("Cannot create the socket for termination signals");
    }
    auto* notifier = new QSocketNotifier(g_signalSocket[1], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context,
                     [handler = std::move(handler)] {
                         char bytes[16];
                         // Emptied first, or the notifier would fire again; signals that arrive
                         // close together may share one handler call.
                         while (::read(g_signalSocket[1], bytes, sizeof bytes) > 0) {
                         }
                         handler();
                     });
    // Installed last, so that noteSignal finds the socket open.
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}

unsigned terminationRequestCount() { return g_requestCount.load(std::memory_order_relaxed); }

}  // namespace platform
