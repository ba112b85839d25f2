/*
 * Runs a private Wayland connection whose waits share one deadline. The constructor connects,
 * listens to the registry and makes a first round trip, which fills the list of globals that
 * lookups and binds then use. Waiting goes through one loop that dispatches queued events, tests
 * the caller's condition and only then polls the socket. A round trip is that same loop waiting
 * for a sync callback.
 */
#include "platform/wayland/CompositorConnection.h"

#include <poll.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/core/PlatformError.h"

namespace platform::wayland {

namespace {

const wl_registry_listener kRegistryListener = {
    [](void* data, wl_registry*, std::uint32_t name, const char* interface, std::uint32_t version) {
        // The name is copied into a QByteArray because libwayland's string lasts only as long as
        // the handler. Removed globals stay in the list.
        static_cast<std::vector<CompositorConnection::Global>*>(data)->push_back(
            {name, QByteArray(interface), version});
    },
    [](void*, wl_registry*, std::uint32_t) {},
};

}  // namespace

CompositorConnection::CompositorConnection(std::chrono::steady_clock::time_point deadline)
    : m_deadline(deadline) {
    m_display = wl_display_connect(nullptr);
    if (!m_display) throw PlatformError("cannot connect to the Wayland compositor");
    m_registry = wl_display_get_registry(m_display);
    // The listener keeps the address of m_globals, which holds because the class can be neither
    // copied nor moved.
    wl_registry_add_listener(m_registry, &kRegistryListener, &m_globals);
    // A constructor that throws gets no destructor call, so the registry and the display are
    // released here.
    try {
        roundTrip();
    } catch (...) {
        wl_registry_destroy(m_registry);
        wl_display_disconnect(m_display);
        throw;
    }
}

CompositorConnection::~CompositorConnection() {
    wl_registry_destroy(m_registry);
    wl_display_disconnect(m_display);
}

// The pointer aims into m_globals. A global announced during a later dispatch can make the vector
// grow and move, so use the result before dispatching again.
const CompositorConnection::Global* CompositorConnection::find(const char* interface) const {
    const auto found = std::find_if(m_globals.begin(), m_globals.end(), [&](const Global& global) {
        return global.interface == interface;
    });
    return found == m_globals.end() ? nullptr : &*found;
}

void* CompositorConnection::bind(const Global& global, const wl_interface& interface,
                                 std::uint32_t highest) {
    // A compositor at version 4 with a highest of 3 gives 3, so events newer than the caller's
    // listener expects do not arrive.
    return wl_registry_bind(m_registry, global.name, &interface, std::min(global.version, highest));
}

void CompositorConnection::dispatchUntil(const std::function<bool()>& done) {
    const int fd = wl_display_get_fd(m_display);
    const auto lost = [this] {
        return PlatformError("the connection to the Wayland compositor failed (error " +
                             std::to_string(wl_display_get_error(m_display)) + ")");
    };
    for (;;) {
        // Events already queued are handled before done() is asked, so a condition they meet
        // returns without a wait, even past the deadline.
        if (wl_display_dispatch_pending(m_display) < 0) throw lost();
        if (done()) return;
        // A nonzero result means events are still queued and must be dispatched first. After a
        // zero result each path has to read or cancel before the loop goes on or throws.
        if (wl_display_prepare_read(m_display) != 0) continue;
        short wanted = POLLIN;
        if (wl_display_flush(m_display) < 0) {
            if (errno != EAGAIN) {
                wl_display_cancel_read(m_display);
                throw lost();
            }
            // EAGAIN means the socket is full: some requests are still unsent, so poll also wakes
            // for writing and the next pass flushes again.
            wanted |= POLLOUT;
        }
        // Rounded up, so 0.3 ms left polls for 1 ms instead of counting as expired.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            m_deadline - std::chrono::steady_clock::now());
        pollfd watched{fd, wanted, 0};
        const int ready = left.count() > 0 ? poll(&watched, 1, int(left.count())) : 0;
        if (ready < 0 && errno == EINTR) {
            wl_display_cancel_read(m_display);
            continue;
        }
        if (ready <= 0) {
            wl_display_cancel_read(m_display);
            throw PlatformError("the Wayland compositor gave no answer in time");
        }
        if (watched.revents & POLLIN) {
            if (wl_display_read_events(m_display) < 0) throw lost();
        } else {
            // Woken only for writing or by an error, there is nothing to read and the prepared
            // read is given back.
            wl_display_cancel_read(m_display);
            if (watched.revents & (POLLERR | POLLHUP | POLLNVAL)) throw lost();
        }
    }
}

void CompositorConnection::roundTrip() {
    bool handled = false;
    wl_callback* callback = wl_display_sync(m_display);
    static const wl_callback_listener listener = {
        [](void* data, wl_callback*, std::uint32_t) { *static_cast<bool*>(data) = true; }};
    wl_callback_add_listener(callback, &listener, &handled);
    try {
        dispatchUntil([&] { return handled; });
    } catch (...) {
        // The callback holds the address of the local flag, so it must be gone before this frame
        // is left.
        wl_callback_destroy(callback);
        throw;
    }
    wl_callback_destroy(callback);
}

}  // namespace platform::wayland
