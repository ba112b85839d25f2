#pragma once

#include <xcb/xcb.h>

#include <QImage>
#include <optional>

namespace platform::x11 {

// How the root window's pixels are laid out in a ZPixmap image, and how such bytes
// become a QImage: directly where the layout already is a QImage format, through one
// conversion otherwise.
class X11PixelLayout {
public:
    // Throws PlatformError for layouts this program cannot read (fewer than 8 bits a pixel).
    X11PixelLayout(const xcb_setup_t& setup, const xcb_screen_t& screen,
                   const xcb_visualtype_t& visual);

    // Pixels are colormap indices: the image is Format_Indexed8 without colours.
    bool isIndexed() const { return m_indexed; }
    qsizetype bytesPerLine(int width) const;
    // The QImage format the server's bytes already are, if any.
    std::optional<QImage::Format> nativeFormat() const { return m_nativeFormat; }
    // For layouts without a native format: one copy of the server's bytes into a new
    // Format_RGB32 image, decoding the pixels through the visual's masks.
    QImage convert(const uchar* data, int width, int height, qsizetype bytesPerLine) const;

private:
    quint32 readPixel(const uchar* pixel) const;

    bool m_indexed = false;
    int m_bitsPerPixel = 0;
    int m_scanlinePad = 32;
    bool m_leastSignificantByteFirst = true;
    quint32 m_redMask = 0, m_greenMask = 0, m_blueMask = 0;
    std::optional<QImage::Format> m_nativeFormat;
};

}  // namespace platform::x11
