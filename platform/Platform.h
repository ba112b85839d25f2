#pragma once

// The platform layer: what the rest of the program relies on from Qt, X11 and the OS,
// offered in the program's own terms. Everything else is written against these headers;
// none of them includes an X header (X11 code lives in platform/x11/).
//
//   Failures        PlatformError.h   the one exception type of every failing operation
//                   FailureKinds.h    skip a failing step / end silently / end in a message
//   Units           Screen.h          twips per pixel, the whole screen in twips
//                   Twips.h           twips <-> pixels; Rounding.h: half-to-even integers
//   Application     App.h             title, running file, version record
//   Windows         Form.h            forms: outer frame in twips, Move, Show, Hide, Unload
//                   Control.h         a control's place and size in its container's unit
//   Pictures        PictureObject.h   shared pixels with an optional palette, handle 0 if empty
//                   PictureSurface.h  picture boxes: Picture, Image, Cls, PaintPicture, mouse
//                   LineShape.h       dotted lines drawn over a surface
//   Controls        ScrollBar16.h     16-bit scroll bars with a Change event
//                   Toolbar.h         buttons by 1-based index, key, tool tip, picture, style
//                   ImageList.h       the toolbar's pictures
//   Dialogs         MessageBox.h      message boxes; ModalSeam.h lets tests answer them
//   Event pump      EventPump.h       DoEvents: one pass over every pending event
//   Registry        Registry.h        RegCreateKeyExA ... RegCloseKey over the settings files
//   Screen grab     ScreenGrabber.h   the desktop window, palette facts, the copy itself
//                   DesktopBackground.h  a known picture on the root window, for tests
#include "App.h"
#include "Control.h"
#include "EventPump.h"
#include "FailureKinds.h"
#include "Form.h"
#include "ImageList.h"
#include "LineShape.h"
#include "MessageBox.h"
#include "PictureObject.h"
#include "PictureSurface.h"
#include "PlatformError.h"
#include "Registry.h"
#include "Rounding.h"
#include "Screen.h"
#include "ScreenGrabber.h"
#include "ScrollBar16.h"
#include "Toolbar.h"
#include "Twips.h"
