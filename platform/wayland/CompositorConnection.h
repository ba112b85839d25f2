#pragma once

#include <QByteArray>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

struct wl_display;
struct wl_interface;
struct wl_registry;

namespace platform::wayland {

// A connection of the program's own to the session's compositor (WAYLAND_DISPLAY), apart
// from Qt's, so it serves native Wayland clients, XWayland ones and the command line
// alike. No wait on it outlasts the deadline it is made with. Throws PlatformError.
class CompositorConnection {
public:
    struct Global {
        std::uint32_t name;
        QByteArray interface;
        std::uint32_t version;
    };

    // Connects and lists the compositor's globals.
    explicit CompositorConnection(std::chrono::steady_clock::time_point deadline);
    ~CompositorConnection();
    CompositorConnection(const CompositorConnection&) = delete;
    CompositorConnection& operator=(const CompositorConnection&) = delete;

    const std::vector<Global>& globals() const { return m_globals; }
    // The first global of the interface; nullptr where the compositor offers none.
    const Global* find(const char* interface) const;
    // Binds the global at the lower of its version and the highest one this program knows.
    void* bind(const Global& global, const wl_interface& interface, std::uint32_t highest);

    // Handles the compositor's events until done() holds.
    void dispatchUntil(const std::function<bool()>& done);
    // Returns once the compositor has handled every request sent so far.
    void roundTrip();

private:
    wl_display* m_display = nullptr;
    wl_registry* m_registry = nullptr;
    std::chrono::steady_clock::time_point m_deadline;
    std::vector<Global> m_globals;
};

}  // namespace platform::wayland
