/*
 * Lists the monitors with the home one first and answers placement questions in twips. The layout
 * comes from the display backend when it has one, otherwise from Qt's screens. Both public
 * functions read it afresh, so a changed monitor setup counts at the next call.
 */
#include "platform/toolkit/Monitors.h"

#include <QGuiApplication>
#include <QList>
#include <QRect>
#include <QScreen>

#include "platform/core/DisplayBackends.h"
#include "platform/core/PlatformError.h"
#include "platform/core/Screen.h"
#include "platform/core/Twips.h"

namespace platform {

namespace {

// Monitors in pixels, the home one first.
QList<QRect> monitorsHomeFirst() {
    QList<QRect> monitors;
    const auto backend = makeMonitorLayoutBackend();
    if (const auto layout = backend ? backend->layout() : std::nullopt) {
        // RandR counts pixels, as twips per pixel do.
        monitors = layout->monitors;
        // A negative primary means none is set; the first monitor holding the pointer is then
        // taken. If none holds it, home stays negative and the order is left alone.
        int home = layout->primary;
        for (int index = 0; home < 0 && index < layout->monitors.size(); ++index) {
            if (layout->monitors[index].contains(layout->pointer)) home = index;
        }
        // Moving keeps the others in order: with home 2, A, B, C becomes C, A, B.
        if (home > 0) monitors.move(home, 0);
        return monitors;
    }
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) throw PlatformError("No screen");
    // Qt's screens measure widget units, which scaling enlarges.
    monitors.append(widgetToPixels(primary->geometry()));
    for (QScreen* screen : QGuiApplication::screens()) {
        // The primary screen is already in the list and must not appear twice.
        if (screen != primary) monitors.append(widgetToPixels(screen->geometry()));
    }
    return monitors;
}

TwipsArea inTwips(const QRect& pixels) {
    return {static_cast<float>(pixels.x()) * Screen::TwipsPerPixelX(),
            static_cast<float>(pixels.y()) * Screen::TwipsPerPixelY(),
            static_cast<float>(pixels.width()) * Screen::TwipsPerPixelX(),
            static_cast<float>(pixels.height()) * Screen::TwipsPerPixelY()};
}

// The comparisons are strict, so areas that only share an edge do not overlap: one starting at
// 1920 misses a monitor spanning 0 to 1920.
bool overlap(const TwipsArea& a, const TwipsArea& b) {
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
           b.top < a.top + a.height;
}

}  // namespace

TwipsArea HomeMonitor() { return inTwips(monitorsHomeFirst().first()); }

bool OnSomeMonitor(const TwipsArea& area) {
    for (const QRect& monitor : monitorsHomeFirst()) {
        if (overlap(area, inTwips(monitor))) return true;
    }
    return false;
}

}  // namespace platform
