/*
 * Works out from the server's setup data how a root window pixel is stored, and turns such bytes
 * into RGB. The constructor settles depth, padding, byte order and masks once and looks for a
 * QImage format with the same layout. Where it finds one, the bytes can be used as they are.
 * Otherwise convert reads each pixel with readPixel and scales its three masked parts with
 * channel.
 */
#include "platform/x11/X11PixelLayout.h"

#include <QSysInfo>
#include <bit>
#include <string>

#include "platform/core/PlatformError.h"

namespace platform::x11 {

namespace {

// Scales the bits under mask to 0..255, to the nearest level: cutting the fraction would
// show a 10-bit 1022 (254.75) as 254 where other programs show 255.
int channel(quint32 pixel, quint32 mask) {
    // An empty mask has no lowest bit: the shift would be 32, which is undefined for a 32-bit
    // value.
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    // Adding half the maximum rounds to nearest. For mask 0x7e0 the maximum is 63, and a level of
    // 32 gives (8160 + 31) / 63 = 130. The product is 64 bits wide because a wide mask times 255
    // overflows 32.
    const quint64 maximum = mask >> shift;
    return static_cast<int>((quint64((pixel & mask) >> shift) * 255 + maximum / 2) / maximum);
}

}  // namespace

X11PixelLayout::X11PixelLayout(const xcb_setup_t& setup, const xcb_screen_t& screen,
                               const xcb_visualtype_t& visual) {
    // Depth and storage size differ: a depth of 24 is often stored in 32 bits. If no format has
    // the root's depth, m_bitsPerPixel stays 0 and the check below throws.
    for (auto formats = xcb_setup_pixmap_formats_iterator(&setup); formats.rem;
         xcb_format_next(&formats)) {
        if (formats.data->depth == screen.root_depth) {
            m_bitsPerPixel = formats.data->bits_per_pixel;
            m_scanlinePad = formats.data->scanline_pad;
        }
    }
    if (m_bitsPerPixel != 8 && m_bitsPerPixel != 16 && m_bitsPerPixel != 24 && m_bitsPerPixel != 32)
        throw PlatformError("Unsupported screen pixel size " + std::to_string(m_bitsPerPixel));

    m_leastSignificantByteFirst = setup.image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    // QImage reads 16-bit and 32-bit pixels as words in the host's byte order, so the masks can
    // match a format just when the server uses that order too.
    const bool hostByteOrder =
        m_leastSignificantByteFirst == (QSysInfo::ByteOrder == QSysInfo::LittleEndian);
    m_redMask = visual.red_mask;
    m_greenMask = visual.green_mask;
    m_blueMask = visual.blue_mask;
    m_indexed = visual._class != XCB_VISUAL_CLASS_TRUE_COLOR &&
                visual._class != XCB_VISUAL_CLASS_DIRECT_COLOR;

    if (m_indexed) {
        if (m_bitsPerPixel != 8) throw PlatformError("Unsupported colormap-indexed screen");
        m_nativeFormat = QImage::Format_Indexed8;
    } else if (hostByteOrder && m_bitsPerPixel == 32 && m_redMask == 0xff0000 &&
               m_greenMask == 0xff00 && m_blueMask == 0xff) {
        m_nativeFormat = QImage::Format_RGB32;
    } else if (hostByteOrder && m_bitsPerPixel == 16 && m_redMask == 0xf800 &&
               m_greenMask == 0x7e0 && m_blueMask == 0x1f) {
        m_nativeFormat = QImage::Format_RGB16;
    } else if (hostByteOrder && m_bitsPerPixel == 16 && m_redMask == 0x7c00 &&
               m_greenMask == 0x3e0 && m_blueMask == 0x1f) {
        m_nativeFormat = QImage::Format_RGB555;
    }
}

qsizetype X11PixelLayout::bytesPerLine(int width) const {
    const qsizetype bits = qsizetype(width) * m_bitsPerPixel;
    // Rounds the row up to the scanline pad. 101 pixels of 16 bits are 1616 bits, which a pad of
    // 32 raises to 1632, or 204 bytes.
    return (bits + m_scanlinePad - 1) / m_scanlinePad * m_scanlinePad / 8;
}

quint32 X11PixelLayout::readPixel(const uchar* pixel) const {
    const int bytes = m_bitsPerPixel / 8;
    quint32 value = 0;
    for (int i = 0; i < bytes; ++i) {
        // Built byte by byte, so the host's order does not matter: bytes 12 34 (hex) give 0x3412
        // with the least significant first, else 0x1234.
        const int shift = m_leastSignificantByteFirst ? 8 * i : 8 * (bytes - 1 - i);
        value |= quint32(pixel[i]) << shift;
    }
    return value;
}

// The data must hold height rows of bytesPerLine bytes. Colormap indices never need this path, as
// the constructor gives them a native format.
QImage X11PixelLayout::convert(const uchar* data, int width, int height,
                               qsizetype bytesPerLine) const {
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) throw PlatformError("Out of memory for the screen image");
    const int bytes = m_bitsPerPixel / 8;
    for (int y = 0; y < height; ++y) {
        const uchar* source = data + y * bytesPerLine;
        auto* target = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const quint32 pixel = readPixel(source + x * bytes);
            target[x] = qRgb(channel(pixel, m_redMask), channel(pixel, m_greenMask),
                             channel(pixel, m_blueMask));
        }
    }
    return image;
}

}  // namespace platform::x11
