#pragma once

#include <QPoint>
#include <QRect>
#include <memory>

#include "platform/grab/ScreenGrabber.h"

namespace platform::x11 {

class XcbConnection;
class X11PixelLayout;
class ShmSegmentPool;

// Grabs from the root window, so a window's rectangle comes out as the screen shows it,
// overlapping windows included. With MIT-SHM the server writes the pixels straight
// into a pooled segment that the returned image keeps using; without it the get-image
// reply's own memory becomes the image. Either way the pixels are never copied again
// when the server's layout is a QImage format.
class X11ScreenGrabber final : public ScreenGrabber {
public:
    // On Qt's connection; nullptr when Qt does not run on xcb.
    static std::unique_ptr<ScreenGrabber> onQtConnection(GrabBackend backend);
    static std::unique_ptr<ScreenGrabber> onDisplay(const QByteArray& displayName,
                                                    GrabBackend backend);

    // backend is Automatic, X11Shm or X11GetImage.
    X11ScreenGrabber(std::shared_ptr<XcbConnection> connection, GrabBackend backend);
    ~X11ScreenGrabber() override;

    WindowHandle GetDesktopWindow() override;
    DeviceCaps GetDeviceCaps(WindowHandle window) override;
    QList<QRgb> GetSystemPaletteEntries(WindowHandle window, int first, int count) override;
    QImage BitBlt(WindowHandle window, bool clientArea, int left, int top, int width,
                  int height) override;
    QSize DesktopSize() override;
    void Sync() override;
    // Once only, and only while no grab has run.
    void ReadyFirstGrab() override;
    QString BackendName() const override;

private:
    QPoint originOnScreen(WindowHandle window, bool clientArea) const;
    bool isManagedTopLevel(quint32 window) const;
    QImage grabOnScreen(const QRect& rect);
    QImage grabIntoSharedMemory(const QRect& rect);
    QImage grabByGetImage(const QRect& rect);
    quint32 colormapOnScreen() const;

    std::shared_ptr<XcbConnection> m_connection;  // the grabs'
    std::shared_ptr<XcbConnection> m_qt;          // the program's windows', when not the same
    std::unique_ptr<X11PixelLayout> m_layout;
    std::shared_ptr<ShmSegmentPool> m_pool;  // none when grabbing with plain get-image
    bool m_firstGrabReadied = false;
};

}  // namespace platform::x11
