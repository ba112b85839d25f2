#include "Capture.h"

#include "platform/core/PlatformError.h"

namespace capture {

namespace {

constexpr int kPaletteSize = 256;

// An indexed bitmap needs a colour for every index it may hold; indices the palette
// does not reach show black, as unset palette entries do.
QList<QRgb> coveringAllIndices(QList<QRgb> colours) {
    while (colours.size() < kPaletteSize) colours.append(qRgb(0, 0, 0));
    return colours;
}

}  // namespace

platform::PictureObject MakePictureObject(QImage bitmap, const QList<QRgb>& palette) {
    if (bitmap.isNull()) return {};
    if (!palette.isEmpty() && bitmap.format() == QImage::Format_Indexed8)
        bitmap.setColorTable(coveringAllIndices(palette));
    return platform::PictureObject(std::move(bitmap));
}

platform::PictureObject Capture::GrabWindowImage(platform::WindowHandle window, bool clientArea,
                                                 int left, int top, int width, int height) {
    try {
        return GrabWindowImageOrThrow(window, clientArea, left, top, width, height);
    } catch (const platform::PlatformError&) {
        return {};
    }
}

platform::PictureObject Capture::GrabWindowImageOrThrow(platform::WindowHandle window,
                                                        bool clientArea, int left, int top,
                                                        int width, int height) {
    return withPalette(window, [&] {
        return platform::PictureObject(
            m_grabber.BitBlt(window, clientArea, left, top, width, height));
    });
}

platform::PictureObject Capture::GrabDesktopImage() {
    try {
        return GrabDesktopImageOrThrow();
    } catch (const platform::PlatformError&) {
        return {};
    }
}

platform::PictureObject Capture::GrabDesktopImageOrThrow() {
    return withPalette(m_grabber.GetDesktopWindow(), [&] { return m_grabber.GrabDesktop(); });
}

platform::PictureObject Capture::withPalette(platform::WindowHandle window,
                                             const std::function<platform::PictureObject()>& grab) {
    const platform::DeviceCaps caps = m_grabber.GetDeviceCaps(window);
    const bool copyPalette = caps.rcPalette && caps.sizePalette == kPaletteSize;
    QList<QRgb> palette;
    if (copyPalette) palette = m_grabber.GetSystemPaletteEntries(window, 0, kPaletteSize);
    platform::PictureObject grabbed = grab();
    const platform::DesktopLayout desktop = grabbed.desktop();
    // The only reference to the pixels, so giving them a palette changes them in place.
    QImage bitmap = grabbed.image();
    grabbed = {};
    if (!copyPalette && bitmap.format() == QImage::Format_Indexed8) {
        // A palette of another size is not carried along; the indices are resolved
        // now so the picture still shows the screen's colours.
        bitmap.setColorTable(
            coveringAllIndices(m_grabber.GetSystemPaletteEntries(window, 0, caps.sizePalette)));
        bitmap = std::move(bitmap).convertToFormat(QImage::Format_RGB32);
    }
    platform::PictureObject picture = MakePictureObject(std::move(bitmap), palette);
    return picture.isEmpty() ? picture : platform::PictureObject(picture.image(), desktop);
}

}  // namespace capture
