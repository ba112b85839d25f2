#pragma once

#include <memory>

#include "platform/core/PictureObject.h"
#include "platform/grab/ScreenGrabber.h"

namespace platform {

// Whether the session's compositor offers a screen copy protocol this build speaks
// (ext-image-copy-capture-v1 or wlroots' screencopy); asked once a process.
bool screenCopyOffered();

// The grab of a Wayland session through the compositor's own screen copy, on a connection
// of its own: every output copied into shared memory and composed into the picture the
// screenshot portal of wlroots desktops gives (see composeOutputs), in device pixels; a
// rectangle is cut from it as PortalScreenGrabber cuts one. Where the compositor fails or
// does not answer in time it says why on standard error and takes the portal's picture,
// then and for the rest of the process. nullptr where no protocol is offered.
std::unique_ptr<ScreenGrabber> makeScreenCopyGrabber();

// The copy alone: the whole desktop as the compositor's screen copy gives it now, without
// waiting for this program's windows and without the portal to fall back on. Throws
// PlatformError where no protocol is offered or the copy fails.
PictureObject copyDesktop();

}  // namespace platform
