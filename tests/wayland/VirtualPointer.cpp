/*
 * Drives a pointer device over a Wayland connection of its own. create() finds the compositor's
 * globals and makes the device; moveTo(), press() and release() then each queue one event closed
 * by a frame, and sent() carries it over. They share one clock, m_time, so the first event is
 * stamped 10, the next 20.
 */
#include "wayland/VirtualPointer.h"

#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <cstring>

#include "wlr-virtual-pointer-unstable-v1-client.h"

namespace {

// The first seat announced is kept, later ones are passed over; whatever is not announced stays
// null.
void announced(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* found = static_cast<std::pair<wl_seat*, zwlr_virtual_pointer_manager_v1*>*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !found->first)
        found->first =
            static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        found->second = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
}

void withdrawn(void*, wl_registry*, uint32_t) {}

const wl_registry_listener registryListener{announced, withdrawn};

}  // namespace

std::unique_ptr<VirtualPointer> VirtualPointer::create() {
    std::unique_ptr<VirtualPointer> pointer(new VirtualPointer);
    pointer->m_display = wl_display_connect(nullptr);
    if (!pointer->m_display) return nullptr;
    std::pair<wl_seat*, zwlr_virtual_pointer_manager_v1*> found{};
    pointer->m_registry = wl_display_get_registry(pointer->m_display);
    wl_registry_add_listener(pointer->m_registry, &registryListener, &found);
    // The globals arrive during this round trip, so found is filled only after it.
    const bool answered = wl_display_roundtrip(pointer->m_display) >= 0;
    pointer->m_seat = found.first;
    pointer->m_manager = found.second;
    // A missing seat is no failure, since the protocol allows a null one. Whatever was opened goes
    // with pointer.
    if (!answered || !pointer->m_manager) return nullptr;
    pointer->m_pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(pointer->m_manager, pointer->m_seat);
    return pointer->sent() ? std::move(pointer) : nullptr;
}

// Also runs on a half-made object, hence the null checks. Proxies go before their connection, and
// the flush sends the buffered destroy requests, which disconnecting would drop.
VirtualPointer::~VirtualPointer() {
    if (m_pointer) zwlr_virtual_pointer_v1_destroy(m_pointer);
    if (m_manager) zwlr_virtual_pointer_manager_v1_destroy(m_manager);
    if (m_seat) wl_seat_destroy(m_seat);
    if (m_registry) wl_registry_destroy(m_registry);
    if (m_display) {
        wl_display_flush(m_display);
        wl_display_disconnect(m_display);
    }
}

// The position is a fraction of desktop: x 960 of width 1920 is halfway across.
bool VirtualPointer::moveTo(QPoint point, QSize desktop) {
    zwlr_virtual_pointer_v1_motion_absolute(m_pointer, m_time += 10, point.x(), point.y(),
                                            desktop.width(), desktop.height());
    zwlr_virtual_pointer_v1_frame(m_pointer);
    return sent();
}

bool VirtualPointer::press() { return button(true); }

bool VirtualPointer::release() { return button(false); }

bool VirtualPointer::button(bool pressed) {
    zwlr_virtual_pointer_v1_button(
        m_pointer, m_time += 10, BTN_LEFT,
        pressed ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    zwlr_virtual_pointer_v1_frame(m_pointer);
    return sent();
}

// A connection error is permanent, so after one false every later call fails too.
bool VirtualPointer::sent() { return wl_display_roundtrip(m_display) >= 0; }
