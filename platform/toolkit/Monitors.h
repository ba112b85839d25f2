#pragma once

namespace platform {

// An area of the desktop in twips, in the units of a form's outer frame.
struct TwipsArea {
    float left;
    float top;
    float width;
    float height;
};

// The monitor a window opens on when it has no place of its own: the one RandR marks
// primary, else the one holding the pointer, else Qt's primary screen. On a single
// monitor it is the whole screen.
TwipsArea HomeMonitor();

// Whether some monitor shows part of the area. A place stored while a monitor was
// plugged in may lie on none once it is gone.
bool OnSomeMonitor(const TwipsArea& area);

}  // namespace platform
