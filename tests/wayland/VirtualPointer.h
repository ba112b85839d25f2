#pragma once

#include <QPoint>
#include <QSize>
#include <memory>

struct wl_display;
struct wl_registry;
struct wl_seat;
struct zwlr_virtual_pointer_manager_v1;
struct zwlr_virtual_pointer_v1;

// A pointer device of the test's own on a compositor that offers virtual pointers (wlroots):
// real pointer events for another program, as a user's mouse sends them. Each call returns
// once the compositor has taken the event.
class VirtualPointer {
public:
    // None where the compositor offers no virtual pointers.
    static std::unique_ptr<VirtualPointer> create();
    ~VirtualPointer();
    VirtualPointer(const VirtualPointer&) = delete;
    VirtualPointer& operator=(const VirtualPointer&) = delete;

    // To a point of the desktop, whose size maps the pointer's range onto it.
    bool moveTo(QPoint point, QSize desktop);
    bool press();
    bool release();

private:
    VirtualPointer() = default;
    bool button(bool pressed);
    bool sent();

    wl_display* m_display = nullptr;
    wl_registry* m_registry = nullptr;
    wl_seat* m_seat = nullptr;
    zwlr_virtual_pointer_manager_v1* m_manager = nullptr;
    zwlr_virtual_pointer_v1* m_pointer = nullptr;
    unsigned m_time = 0;
};
