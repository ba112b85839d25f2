#pragma once

// clang-format off
// The platform layer: what the rest of the program relies on from Qt, X11 and the OS,
// offered in the program's own terms. Everything else is written against these headers;
// none of them includes an X header (X11 code lives in platform/x11/).
//
// core/       Failures        PlatformError.h   the one exception type of every failing operation
//                             FailureKinds.h    skip a failing step / end silently / end in a message
//             Units           Screen.h          twips per (device) pixel, the whole screen in twips and pixels
//                             Twips.h           twips <-> pixels <-> Qt's widget units; Rounding.h: half-to-even
//                             DesktopLayout.h   a whole-desktop picture's outputs: logical places, scales,
//                                               device pixels, Qt's units; regions cut as the outputs show them
//             Pictures        PictureObject.h   shared pixels with an optional palette, handle 0 if empty,
//                                               and the desktop's layout where it is a grab of the whole
//             Display         DisplayCheck.h    whether the display answers, before Qt starts
//                             DisplaySystem.h   Wayland session or not, the window system Qt draws
//                                               on, whether windows can be placed
//                             DisplayBackends.h the native display services, one factory each
//                                               (X11 where built, else none)
//             Application     App.h             title, running file, version record
//             Event pump      EventPump.h       DoEvents: one pass over every pending event
//             Processes       StartProgram.h    start a program detached, from an argument vector
//                             RegionChoiceLock.h  one frozen screen per display at a time, across copies
//                             ToolkitArguments.h  whether a command line holds only Qt's own options
//                             TerminationRequest.h  SIGTERM/SIGHUP as a call from the event loop
//             Files           OwnLinks.h        the file a path names, through the user's own links only
// toolkit/    Windows         Form.h            forms: outer frame in twips, Move, Show, Hide, Unload
//                             Activation.h      Activate: becoming active among the program's own windows
//                             Monitors.h        the monitor a window opens on, and whether a place
//                                               lies on any monitor
//                             OutputWindows.h   the screen of a grabbed output, and a full-screen window
//                                               kept on it
//                             Control.h         a control's place and size in its container's unit
//                             Label.h           labels: caption, AutoSize, font name, Click
//             Pictures        PictureSurface.h  picture boxes: Picture, Image, Cls, PaintPicture, mouse
//                             LineShape.h       dotted lines drawn over a surface
//             Controls        ScrollBar16.h     16-bit scroll bars with a Change event
//                             Toolbar.h         buttons by 1-based index, key, tool tip, picture, style
//                             ImageList.h       the toolbar's pictures
//             Dialogs         MessageBox.h      message boxes; ModalSeam.h lets tests answer them
//                             CommonDialog.h    the Open and Save file dialog (CD1)
//             Outside world   Clipboard.h       Clear, SetData, and keeping a picture after exit
//                             PictureMimeData.h a picture offered as PNG (made at once) and BMP
//                             PrintForm.h       a form's client area as one page on the default printer
//             Window manager  WindowFrame.h     frame extents, the hide that waits for the screen,
//                                               the minimum size hint
//             Desktop         DesktopWindows.h  the desktop-icons window and the panels: find, show, hide
// pictureio/  Picture files   PictureFiles.h    LoadPicture (GIF, JPEG, BMP) and SavePicture (BMP)
//                             BmpEncoder.h      the bitmap file writer beneath SavePicture
//                             PngEncoder.h      the clipboard's fast PNG writer
//                             FileReplacement.h a file written beside its target and renamed over it
// registry/   Registry        Registry.h        RegCreateKeyExA ... RegCloseKey over the settings files
//                             RegistryStore.h, RegistryFile.h, TextEncoding.h, FileLock.h:
//                             the files beneath, their format, encodings and lock
// grab/       Screen grab     ScreenGrabber.h   the desktop window and its size, palette facts, the copy,
//                                               the whole desktop with its layout, the one choice of grab
//                             QtScreenGrabber.h the fallback where no X server is reachable
//                             PortalScreenGrabber.h  Wayland: the desktop's screenshot portal
//                             ScreenshotPortal.h     the portal request itself
//                             CompositorFrame.h what the Wayland grabs share: the wait for the
//                                               compositor to draw the screen again
//                             ScreenCopyGrabber.h  wlroots: the compositor's own screen copy
//                             NativeScreenGrabber.h  the native display's grabber (X11), or none
//                             QtScreenLayout.h  the layout of a desktop's own picture, from Qt's screens
//                             KWinScreenShotGrabber.h  KDE: KWin's own screenshot interface,
//                                               the portal where KWin refuses
//                             KWinScreenShot.h       the KWin request and its pipe
//                             DesktopBackground.h  a known picture on the root window, for tests
// x11/        X11 implementations of the grab, the desktop background, the desktop windows
//             the clipboard manager check, the window frame, the RandR monitors, the
//             root window's size and the display probe; X11DisplayBackends.cpp picks them
// wayland/    WaylandDisplay.h  a round trip with the compositor
//             ScreenCopyGrabber.h  the compositors' own screen copy (ext-image-copy-capture,
//                               wlroots' screencopy) on a connection of the program's own;
//                               ScreenCopy.h, OutputComposition.h, CompositorConnection.h,
//                               ShmBuffer.h: the protocols' exchange, the outputs' layout,
//                               the bounded connection and the shared-memory buffers beneath
// clang-format on
#include "platform/core/App.h"
#include "platform/core/DesktopLayout.h"
#include "platform/core/DisplayCheck.h"
#include "platform/core/DisplaySystem.h"
#include "platform/core/EventPump.h"
#include "platform/core/FailureKinds.h"
#include "platform/core/PictureObject.h"
#include "platform/core/PlatformError.h"
#include "platform/core/RegionChoiceLock.h"
#include "platform/core/Rounding.h"
#include "platform/core/Screen.h"
#include "platform/core/StartProgram.h"
#include "platform/core/TerminationRequest.h"
#include "platform/core/ToolkitArguments.h"
#include "platform/core/Twips.h"
#include "platform/grab/ScreenGrabber.h"
#include "platform/pictureio/BmpEncoder.h"
#include "platform/pictureio/FileReplacement.h"
#include "platform/pictureio/PictureFiles.h"
#include "platform/registry/Registry.h"
#include "platform/toolkit/Activation.h"
#include "platform/toolkit/Clipboard.h"
#include "platform/toolkit/CommonDialog.h"
#include "platform/toolkit/Control.h"
#include "platform/toolkit/DesktopWindows.h"
#include "platform/toolkit/Form.h"
#include "platform/toolkit/ImageList.h"
#include "platform/toolkit/Label.h"
#include "platform/toolkit/LineShape.h"
#include "platform/toolkit/MessageBox.h"
#include "platform/toolkit/Monitors.h"
#include "platform/toolkit/OutputWindows.h"
#include "platform/toolkit/PictureMimeData.h"
#include "platform/toolkit/PictureSurface.h"
#include "platform/toolkit/PrintForm.h"
#include "platform/toolkit/ScrollBar16.h"
#include "platform/toolkit/Toolbar.h"
#include "platform/toolkit/WindowFrame.h"
