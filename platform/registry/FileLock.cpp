#include "platform/registry/FileLock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <mutex>

#include "platform/core/TerminationRequest.h"

// Older C libraries name the field of SIGEV_THREAD_ID only by its inner name.
#ifndef sigev_notify_thread_id
#define sigev_notify_thread_id _sigev_un._tid
#endif

namespace platform {

namespace {

// flock has no timeout of its own: a timer signal to the waiting thread breaks the wait
// now and then to look at the clock and for a termination request.
constexpr auto WakeInterval = std::chrono::milliseconds(50);

int wakeSignal() { return SIGRTMIN + 3; }

void ignoreWake(int) {}

void installWakeHandler() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        struct sigaction action {};
        action.sa_handler = ignoreWake;
        sigemptyset(&action.sa_mask);
        // No SA_RESTART: the blocked flock must return with EINTR.
        action.sa_flags = 0;
        ::sigaction(wakeSignal(), &action, nullptr);
    });
}

// Interrupts this thread's blocking calls every interval while it lives.
class WakeTimer {
public:
    WakeTimer() {
        installWakeHandler();
        sigevent event{};
        event.sigev_notify = SIGEV_THREAD_ID;
        event.sigev_signo = wakeSignal();
        event.sigev_notify_thread_id = ::gettid();
        if (::timer_create(CLOCK_MONOTONIC, &event, &m_timer) != 0) return;
        m_created = true;
        const auto nanoseconds =
            std::chrono::duration_cast<std::chrono::nanoseconds>(WakeInterval).count();
        itimerspec period{};
        period.it_interval.tv_nsec = long(nanoseconds);
        period.it_value.tv_nsec = long(nanoseconds);
        ::timer_settime(m_timer, 0, &period, nullptr);
    }
    ~WakeTimer() {
        if (!m_created) return;
        // A signal still pending would break some later call of this thread: it is taken
        // off while blocked.
        sigset_t wake;
        sigemptyset(&wake);
        sigaddset(&wake, wakeSignal());
        sigset_t previous;
        ::pthread_sigmask(SIG_BLOCK, &wake, &previous);
        ::timer_delete(m_timer);
        const timespec none{};
        while (::sigtimedwait(&wake, nullptr, &none) == wakeSignal()) {
        }
        ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }
    WakeTimer(const WakeTimer&) = delete;
    WakeTimer& operator=(const WakeTimer&) = delete;

    bool running() const { return m_created; }

private:
    timer_t m_timer{};
    bool m_created = false;
};

}  // namespace

FileLock::FileLock(const QString& lockFilePath, std::chrono::steady_clock::time_point deadline) {
    m_descriptor = ::open(QFile::encodeName(lockFilePath).constData(),
                          O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (m_descriptor < 0) {
        m_error = errno;
        return;
    }
    struct stat status {};
    if (::fstat(m_descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        m_error = EINVAL;
        return;
    }
    if (::flock(m_descriptor, LOCK_EX | LOCK_NB) == 0) return;
    if (errno != EWOULDBLOCK) {
        m_error = errno;
        return;
    }
    const unsigned requests = terminationRequestCount();
    const WakeTimer timer;
    if (!timer.running()) {
        m_error = errno;
        return;
    }
    while (::flock(m_descriptor, LOCK_EX) != 0) {
        if (errno != EINTR) {
            m_error = errno;
            return;
        }
        if (terminationRequestCount() != requests) {
            m_error = EINTR;
            return;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            m_error = EWOULDBLOCK;
            return;
        }
    }
}

FileLock::~FileLock() {
    // Closing the file releases the lock.
    if (m_descriptor >= 0) ::close(m_descriptor);
}

}  // namespace platform
