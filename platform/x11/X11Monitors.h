#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <optional>

namespace platform::x11 {

// The monitors of the screen as RandR reports them, in device pixels.
struct MonitorLayout {
    QList<QRect> monitors;
    int primary = -1;  // the index of the monitor marked primary; -1 when none is
    QPoint pointer;    // where the pointer stands on the root window
};

// Asked on Qt's connection; nullopt where Qt does not run on xcb or the server knows no
// RandR monitors (RandR before 1.5).
std::optional<MonitorLayout> monitorLayout();

}  // namespace platform::x11
