#pragma once

#include <QImage>
#include <QString>
#include <chrono>

namespace platform {

// Asks the desktop's screenshot portal (xdg-desktop-portal on the session bus) for a
// picture of every output, without a dialog, and waits for its answer within the bound;
// user input waits meanwhile. The portal's file is read and removed (see PortalFile.h);
// the picture is opaque. Throws PlatformError, its text naming the reason for a user,
// when there is no portal, it refuses or cancels, the bound runs out or the file is
// refused.
QImage takePortalScreenshot(std::chrono::milliseconds bound = std::chrono::minutes(2));

// The request alone: the path of the file the portal wrote, unread and left in place.
// Throws as takePortalScreenshot does.
QString requestPortalScreenshotFile(std::chrono::milliseconds bound = std::chrono::minutes(2));

}  // namespace platform
