/*
 * Puts an image on the root window as the desktop background. The pixels are brought into the
 * server's layout, sent into a pixmap in strips, set as the root's background and published for
 * compositing managers. The work goes over Qt's connection or over one opened for a named display.
 * The pixmap must outlive the call, so it is freed only when a later one replaces it or its
 * connection ends. The static maps that track this have no lock, so calls belong on one thread.
 */
#include "platform/x11/X11DesktopBackground.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "platform/core/PlatformError.h"
#include "platform/x11/X11PixelLayout.h"
#include "platform/x11/X11WindowFrame.h"
#include "platform/x11/XcbConnection.h"

namespace platform::x11 {

namespace {

// The image in the server's own layout, or a null image when it does not fit.
QImage serverPixels(const X11PixelLayout& layout, const QImage& image) {
    // On an indexed screen the pixel values are palette indices and are sent as they are; an image
    // in another format is refused, not reduced to a palette.
    if (layout.isIndexed()) return image.format() == QImage::Format_Indexed8 ? image : QImage();
    if (!layout.nativeFormat()) return {};
    return image.convertToFormat(*layout.nativeFormat());
}

void installColours(const XcbConnection& connection, const QList<QRgb>& colours) {
    xcb_connection_t* x = connection.get();
    const xcb_screen_t& screen = connection.screen();
    const xcb_colormap_t colormap = xcb_generate_id(x);
    // XCB_COLORMAP_ALLOC_ALL makes every cell writable, which storing colours at chosen indices
    // requires.
    xcb_create_colormap(x, XCB_COLORMAP_ALLOC_ALL, colormap, screen.root, screen.root_visual);
    std::vector<xcb_coloritem_t> items;
    // Colours beyond the colormap's size are dropped, as they have no cell.
    const int count = std::min<int>(int(colours.size()), connection.rootVisual().colormap_entries);
    for (int i = 0; i < count; ++i) {
        const QRgb colour = colours[i];
        // Widens 8 bits to the server's 16 so that full stays full: 255 * 257 is 65535, and 128
        // becomes 32896.
        items.push_back({quint32(i), quint16(qRed(colour) * 257), quint16(qGreen(colour) * 257),
                         quint16(qBlue(colour) * 257),
                         XCB_COLOR_FLAG_RED | XCB_COLOR_FLAG_GREEN | XCB_COLOR_FLAG_BLUE, 0});
    }
    xcb_store_colors(x, colormap, quint32(items.size()), items.data());
    xcb_install_colormap(x, colormap);
}

// Compositing managers paint the desktop from the pixmap this property names, not from
// the root's background; the pixmap lives until it is replaced or this connection ends.
void publishForCompositors(const XcbConnection& connection, xcb_pixmap_t pixmap) {
    static std::map<xcb_connection_t*, xcb_pixmap_t> published;
    xcb_connection_t* x = connection.get();
    static constexpr char kName[] = "_XROOTPMAP_ID";
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, sizeof kName - 1, kName), nullptr),
        &std::free);
    if (atom) {
        // Changed before the previous pixmap is freed below, so that the property does not go on
        // naming a freed one.
        xcb_change_property(x, XCB_PROP_MODE_REPLACE, connection.screen().root, atom->atom,
                            XCB_ATOM_PIXMAP, 32, 1, &pixmap);
    }
    const auto previous = published.find(x);
    if (previous != published.end()) xcb_free_pixmap(x, previous->second);
    published[x] = pixmap;
}

bool setRootBackground(const XcbConnection& connection, const QImage& image, bool withColours) {
    xcb_connection_t* x = connection.get();
    const xcb_screen_t& screen = connection.screen();
    const X11PixelLayout layout(*connection.setup(), screen, connection.rootVisual());
    const QImage pixels = serverPixels(layout, image);
    // Rows are sent as raw bytes, so the image's row length, padding included, must equal the
    // server's; otherwise each row would start shifted.
    if (pixels.isNull() || pixels.bytesPerLine() != layout.bytesPerLine(pixels.width()))
        return false;

    const xcb_pixmap_t pixmap = xcb_generate_id(x);
    xcb_create_pixmap(x, screen.root_depth, pixmap, screen.root, quint16(pixels.width()),
                      quint16(pixels.height()));
    const xcb_gcontext_t gc = xcb_generate_id(x);
    xcb_create_gc(x, gc, pixmap, 0, nullptr);
    // One request may carry only so many bytes: send the rows in strips.
    const qsizetype requestBytes = qsizetype(xcb_get_maximum_request_length(x)) * 4 - 64;
    // At least 1, because a step of 0 would never end the loop.
    const int rowsPerStrip = int(std::max<qsizetype>(1, requestBytes / pixels.bytesPerLine()));
    for (int y = 0; y < pixels.height(); y += rowsPerStrip) {
        const int rows = std::min(rowsPerStrip, pixels.height() - y);
        xcb_put_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, quint16(pixels.width()),
                      quint16(rows), 0, qint16(y), 0, screen.root_depth,
                      quint32(pixels.bytesPerLine() * rows), pixels.constScanLine(y));
    }
    if (withColours && layout.isIndexed()) installColours(connection, pixels.colorTable());
    xcb_change_window_attributes(x, screen.root, XCB_CW_BACK_PIXMAP, &pixmap);
    // A new background shows only where the window is repainted. Width and height 0 reach to the
    // window's far edges, so this clears all of it.
    xcb_clear_area(x, 0, screen.root, 0, 0, 0, 0);
    xcb_free_gc(x, gc);
    publishForCompositors(connection, pixmap);
    connection.sync();
    return true;
}

bool setRootBackgroundOnQtConnection(const QImage& image) {
    try {
        const std::shared_ptr<XcbConnection> connection = XcbConnection::ofQt();
        if (!connection) return false;
        bool shown = false;
        // Sets shown through the reference, so the result stays false unless the change has run.
        const auto change = [&] { shown = setRootBackground(*connection, image, false); };
        const xcb_screen_t& screen = connection->screen();
        if (X11WindowFrame* frame = X11WindowFrame::instance())
            frame->repaintAndWait(change,
                                  QRect(0, 0, screen.width_in_pixels, screen.height_in_pixels));
        else
            change();
        return shown;
    } catch (const PlatformError&) {
        return false;
    }
}

bool setRootBackgroundOnDisplay(const QByteArray& displayName, const QImage& image) {
    // The server frees a client's pixmaps and colormaps when its connection closes, so the
    // connection behind each display's background is kept here.
    static std::map<QByteArray, std::shared_ptr<XcbConnection>> connectionOfDisplay;
    try {
        std::shared_ptr<XcbConnection> connection = XcbConnection::open(displayName);
        // On failure the new connection is dropped and the map stays as it was, so an earlier
        // background keeps its resources.
        if (!setRootBackground(*connection, image, true)) return false;
        // Replacing the previous connection frees its colormap, which ours has replaced.
        connectionOfDisplay[displayName] = std::move(connection);
        return true;
    } catch (const PlatformError&) {
        return false;
    }
}

}  // namespace

X11DesktopBackground::X11DesktopBackground(std::optional<QByteArray> displayName)
    : m_displayName(std::move(displayName)) {}

// Only the path for a named display installs the image's colours; on Qt's connection an indexed
// screen keeps the colormap it has.
bool X11DesktopBackground::show(const QImage& image) {
    return m_displayName ? setRootBackgroundOnDisplay(*m_displayName, image)
                         : setRootBackgroundOnQtConnection(image);
}

}  // namespace platform::x11
