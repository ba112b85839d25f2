/*
 * Grabs parts of the screen from the X server as QImages, through shared memory where that works
 * and by plain GetImage otherwise. BitBlt turns window coordinates into root coordinates, and
 * grabOnScreen clips them to the screen and picks the transfer. X11PixelLayout then decides
 * whether the server's bytes become the image directly or are converted. When the grabber has a
 * connection beside Qt's, Qt's must be synced before a grab, or the picture may miss what the
 * program has just asked for. Server errors and unusable layouts surface as PlatformError.
 */
#include "platform/x11/X11ScreenGrabber.h"

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/core/PlatformError.h"
#include "platform/x11/ShmSegmentPool.h"
#include "platform/x11/X11PixelLayout.h"
#include "platform/x11/XcbConnection.h"
#include "platform/x11/XcbReply.h"

namespace platform::x11 {

namespace {

constexpr quint32 kAllPlanes = ~0u;

bool sharedMemoryWorks(const std::shared_ptr<XcbConnection>& connection) {
    // A remote server announces the extension too, but cannot attach our memory.
    if (!connection->hasShmExtension()) return false;
    try {
        // Creating a small segment is the test itself; it is released again when the function
        // returns.
        const ShmSegment probe(connection, 4096);
        return true;
    } catch (const PlatformError&) {
        return false;
    }
}

// Has the signature of QImage's cleanup function. xcb allocates replies with malloc, so free is
// the matching release.
void freeReply(void* reply) { std::free(reply); }

// The server writes the rectangle of the screen into the segment.
void getImageInto(XcbConnection& connection, const ShmSegment& segment, const QRect& rect) {
    xcb_connection_t* x = connection.get();
    xcb_generic_error_t* error = nullptr;
    // Waiting for the reply is what makes the segment readable: before it arrives the server may
    // still be writing. The segment must hold the full padded rows of rect, written from offset 0.
    requireReply(
        xcb_shm_get_image_reply(
            x,
            xcb_shm_get_image(x, connection.screen().root, qint16(rect.x()), qint16(rect.y()),
                              quint16(rect.width()), quint16(rect.height()), kAllPlanes,
                              XCB_IMAGE_FORMAT_Z_PIXMAP, segment.id(), 0),
            &error),
        &error, "ShmGetImage");
}

// Copies a grabbed part into a larger image of the same format at the given offset.
void copyInto(QImage& target, const QImage& part, QPoint offset) {
    // Whole bytes per pixel are assumed, which holds because layouts below 8 bits are refused. The
    // part must fit inside the target at the offset; nothing here checks it.
    const int bytesPerPixel = part.depth() / 8;
    const std::size_t rowBytes = std::size_t(part.width()) * bytesPerPixel;
    for (int y = 0; y < part.height(); ++y) {
        std::memcpy(target.scanLine(offset.y() + y) + std::size_t(offset.x()) * bytesPerPixel,
                    part.constScanLine(y), rowBytes);
    }
}

}  // namespace

std::unique_ptr<ScreenGrabber> X11ScreenGrabber::onQtConnection(GrabBackend backend) {
    std::shared_ptr<XcbConnection> qt = XcbConnection::ofQt();
    if (!qt) return nullptr;
    // The pixels come over a connection of the grabber's own: on Qt's, Qt's event thread
    // contends for the socket while a screen-sized reply streams in.
    std::shared_ptr<XcbConnection> own = XcbConnection::openBesideQt();
    // Root coordinates and window ids are used on both connections, so they must mean the same
    // screen. If not, Qt's connection serves for both, and the test m_qt != m_connection then
    // skips the second sync.
    if (!own || own->screen().root != qt->screen().root) own = qt;
    auto grabber = std::make_unique<X11ScreenGrabber>(std::move(own), backend);
    grabber->m_qt = std::move(qt);
    return grabber;
}

std::unique_ptr<ScreenGrabber> X11ScreenGrabber::onDisplay(const QByteArray& displayName,
                                                           GrabBackend backend) {
    // m_qt is not set here: a named display has no Qt connection to wait for.
    return std::make_unique<X11ScreenGrabber>(XcbConnection::open(displayName), backend);
}

X11ScreenGrabber::X11ScreenGrabber(std::shared_ptr<XcbConnection> connection, GrabBackend backend)
    : m_connection(std::move(connection)),
      m_layout(std::make_unique<X11PixelLayout>(*m_connection->setup(), m_connection->screen(),
                                                m_connection->rootVisual())) {
    // X11GetImage never gets a pool, X11Shm gets one or throws, and other values take the pool if
    // it works and fall back to GetImage if not. From here on, m_pool being null is what selects
    // GetImage.
    if (backend == GrabBackend::X11GetImage) return;
    if (sharedMemoryWorks(m_connection))
        m_pool = std::make_shared<ShmSegmentPool>(m_connection);
    else if (backend == GrabBackend::X11Shm)
        throw PlatformError("The X server offers no usable MIT-SHM");
}

X11ScreenGrabber::~X11ScreenGrabber() {
    // Closed explicitly, since the pool is shared and other owners could keep it past this
    // grabber.
    if (m_pool) m_pool->close();
}

WindowHandle X11ScreenGrabber::GetDesktopWindow() { return m_connection->screen().root; }

DeviceCaps X11ScreenGrabber::GetDeviceCaps(WindowHandle) {
    const xcb_visualtype_t& visual = m_connection->rootVisual();
    // Static indexed visuals have a palette that cannot be changed: StaticGray with 256 entries
    // gives false and 256, TrueColor gives false and 0.
    const bool writablePalette = visual._class == XCB_VISUAL_CLASS_PSEUDO_COLOR ||
                                 visual._class == XCB_VISUAL_CLASS_GRAY_SCALE;
    return {writablePalette, m_layout->isIndexed() ? int(visual.colormap_entries) : 0};
}

QList<QRgb> X11ScreenGrabber::GetSystemPaletteEntries(WindowHandle, int first, int count) {
    if (!m_layout->isIndexed() || first < 0 || count <= 0) return {};
    // Added in 64 bits so that a huge count cannot overflow, then cut to the palette's size: first
    // 250 and count 10 of 256 entries end at 256, giving 6 colours.
    const qint64 end =
        std::min<qint64>(qint64(first) + count, m_connection->rootVisual().colormap_entries);
    if (first >= end) return {};
    std::vector<quint32> pixels(std::size_t(end - first));
    // On an indexed visual the pixel values are the palette indices themselves.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = quint32(first) + quint32(i);

    xcb_connection_t* x = m_connection->get();
    xcb_generic_error_t* error = nullptr;
    const auto reply = requireReply(
        xcb_query_colors_reply(
            x, xcb_query_colors(x, colormapOnScreen(), quint32(pixels.size()), pixels.data()),
            &error),
        &error, "QueryColors");
    const xcb_rgb_t* colours = xcb_query_colors_colors(reply.get());
    const int received = xcb_query_colors_colors_length(reply.get());
    QList<QRgb> entries;
    entries.reserve(received);
    // X gives 16 bits per channel and the high byte is kept: 0xffff becomes 255, 0x8080 becomes
    // 128.
    for (int i = 0; i < received; ++i)
        entries.append(qRgb(colours[i].red >> 8, colours[i].green >> 8, colours[i].blue >> 8));
    return entries;
}

QImage X11ScreenGrabber::BitBlt(WindowHandle window, bool clientArea, int left, int top, int width,
                                int height) {
    if (width <= 0 || height <= 0) throw PlatformError("An image needs a positive size");
    // On one connection the server takes requests in order; across two, what the program
    // asked of its windows (a hide, a repaint) must be handled before the grab.
    if (m_qt && m_qt != m_connection) m_qt->sync();
    // Asked after the sync, so the position includes moves the server has just handled. With the
    // origin at (100, 50), left 10 and top 5 start the grab at (110, 55).
    const QPoint origin = originOnScreen(window, clientArea);
    return grabOnScreen(QRect(origin.x() + left, origin.y() + top, width, height));
}

QSize X11ScreenGrabber::DesktopSize() {
    // The root window spans every monitor.
    const xcb_screen_t& screen = m_connection->screen();
    // Taken from the connection's screen record without a request, the same numbers grabOnScreen
    // clips to.
    return {screen.width_in_pixels, screen.height_in_pixels};
}

void X11ScreenGrabber::Sync() {
    // The program's windows change on Qt's connection: once the server has handled that,
    // a grab on any connection comes after it.
    if (m_qt && m_qt != m_connection) m_qt->sync();
    m_connection->sync();
}

void X11ScreenGrabber::ReadyFirstGrab() {
    // Runs once at most, and not at all after a shared memory grab, which sets the same flag.
    if (!m_pool || m_firstGrabReadied) return;
    m_firstGrabReadied = true;
    // The first capture is of the whole screen: its memory is readied while the user
    // looks at the window, not when they wait for the picture.
    const xcb_screen_t& screen = m_connection->screen();
    const QRect whole(0, 0, screen.width_in_pixels, screen.height_in_pixels);
    // Full padded rows are counted: 1920 by 1080 at 32 bits takes 7680 * 1080 = 8294400 bytes. The
    // callback holds the connection and the rectangle by value and not this grabber, so it does
    // not depend on the grabber's lifetime.
    m_pool->prepare(std::size_t(m_layout->bytesPerLine(whole.width())) * whole.height(),
                    [connection = m_connection, whole](const ShmSegment& segment) {
                        getImageInto(*connection, segment, whole);
                    });
}

QString X11ScreenGrabber::BackendName() const {
    // Names the transfer in use, not the one asked for: after a fallback this is x11-get-image.
    return m_pool ? QStringLiteral("x11-shm") : QStringLiteral("x11-get-image");
}

QPoint X11ScreenGrabber::originOnScreen(WindowHandle window, bool clientArea) const {
    xcb_connection_t* x = m_connection->get();
    const xcb_window_t root = m_connection->screen().root;
    // Handle 0 stands for the whole screen, like the root itself.
    if (window == 0 || window == root) return {0, 0};

    auto source = static_cast<xcb_window_t>(window);
    xcb_generic_error_t* error = nullptr;
    if (!clientArea && isManagedTopLevel(source)) {
        // Its whole window is the frame the window manager put around it.
        for (;;) {
            // Climbs until the parent is the root: for a client in an inner frame in an outer
            // frame, source ends as the outer frame. Stopping on no parent as well ends the loop
            // if source is itself a root.
            const auto tree = requireReply(
                xcb_query_tree_reply(x, xcb_query_tree(x, source), &error), &error, "QueryTree");
            if (tree->parent == root || tree->parent == XCB_NONE) break;
            source = tree->parent;
        }
    }
    // Gives where the window's own (0, 0) lies on the root. It can be negative for a window partly
    // off the screen, which grabOnScreen allows for.
    const auto position =
        requireReply(xcb_translate_coordinates_reply(
                         x, xcb_translate_coordinates(x, source, root, 0, 0), &error),
                     &error, "TranslateCoordinates");
    return {position->dst_x, position->dst_y};
}

bool X11ScreenGrabber::isManagedTopLevel(quint32 window) const {
    // Window managers mark the top-level windows they frame with WM_STATE.
    xcb_connection_t* x = m_connection->get();
    static constexpr char kName[] = "WM_STATE";
    xcb_generic_error_t* error = nullptr;
    // The 1 asks for the atom only if it exists. If it does not, no client has ever named WM_STATE
    // and no window can carry it.
    const auto atom = requireReply(
        xcb_intern_atom_reply(x, xcb_intern_atom(x, 1, sizeof kName - 1, kName), &error), &error,
        "InternAtom");
    if (atom->atom == XCB_ATOM_NONE) return false;
    // Asks for zero bytes of the value, because the type alone answers: a missing property comes
    // back with type None.
    const auto property = requireReply(
        xcb_get_property_reply(
            x, xcb_get_property(x, 0, window, atom->atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), &error),
        &error, "GetProperty");
    return property->type != XCB_ATOM_NONE;
}

QImage X11ScreenGrabber::grabOnScreen(const QRect& rect) {
    const xcb_screen_t& screen = m_connection->screen();
    // The server refuses an image request that reaches beyond the root window, so just the visible
    // part is requested.
    const QRect visible =
        rect.intersected(QRect(0, 0, screen.width_in_pixels, screen.height_in_pixels));
    if (visible == rect) return m_pool ? grabIntoSharedMemory(rect) : grabByGetImage(rect);

    // Beyond the screen's edge there is nothing to copy: those pixels stay black.
    QImage image(rect.size(), m_layout->nativeFormat().value_or(QImage::Format_RGB32));
    if (image.isNull()) throw PlatformError("Out of memory for the screen image");
    // An indexed image is filled with a palette index, so the server's own index for black is used
    // instead of a colour.
    if (m_layout->isIndexed())
        image.fill(screen.black_pixel);
    else
        image.fill(Qt::black);
    if (!visible.isEmpty()) {
        // Without a native format the part comes from convert as RGB32, the same fallback the
        // larger image uses, so copyInto finds equal formats.
        const QImage part = m_pool ? grabIntoSharedMemory(visible) : grabByGetImage(visible);
        // A 100 by 50 grab starting at x = -10 has 90 visible columns; they go in at offset 10,
        // and the first 10 columns stay black.
        copyInto(image, part, visible.topLeft() - rect.topLeft());
    }
    return image;
}

QImage X11ScreenGrabber::grabIntoSharedMemory(const QRect& rect) {
    m_firstGrabReadied = true;  // a grab's own segment serves the next one
    const qsizetype bytesPerLine = m_layout->bytesPerLine(rect.width());
    std::unique_ptr<ShmSegment> segment = m_pool->take(std::size_t(bytesPerLine) * rect.height());
    getImageInto(*m_connection, *segment, rect);
    // A native layout needs no copy: the segment moves into the image made by wrap and must not be
    // touched here again.
    if (const auto format = m_layout->nativeFormat())
        return m_pool->wrap(std::move(segment), rect.width(), rect.height(), bytesPerLine, *format);
    QImage image = m_layout->convert(segment->data(), rect.width(), rect.height(), bytesPerLine);
    // The converted image has its own pixels, so the segment can be reused at once. If convert
    // throws, the unique_ptr releases the segment instead.
    m_pool->giveBack(std::move(segment));
    return image;
}

QImage X11ScreenGrabber::grabByGetImage(const QRect& rect) {
    xcb_connection_t* x = m_connection->get();
    xcb_generic_error_t* error = nullptr;
    auto reply = requireReply(
        xcb_get_image_reply(x,
                            xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, m_connection->screen().root,
                                          qint16(rect.x()), qint16(rect.y()), quint16(rect.width()),
                                          quint16(rect.height()), kAllPlanes),
                            &error),
        &error, "GetImage");
    const qsizetype bytesPerLine = m_layout->bytesPerLine(rect.width());
    // Both ways below read height full rows from the reply; a shorter one would be read past its
    // end.
    if (xcb_get_image_data_length(reply.get()) < bytesPerLine * rect.height())
        throw PlatformError("GetImage returned too few pixels");
    uchar* data = xcb_get_image_data(reply.get());
    const auto format = m_layout->nativeFormat();
    if (!format) return m_layout->convert(data, rect.width(), rect.height(), bytesPerLine);

    // The pixels lie inside the reply's own block, so the cleanup gets the reply and not data.
    // Until the null check has passed, the XcbReply keeps ownership, and a throw frees the memory
    // once.
    QImage image(data, rect.width(), rect.height(), bytesPerLine, *format, freeReply, reply.get());
    if (image.isNull()) throw PlatformError("Cannot make an image of the grabbed pixels");
    reply.release();  // the image frees it with its last copy
    return image;
}

quint32 X11ScreenGrabber::colormapOnScreen() const {
    // The installed colormap is what the display shows pixels through.
    xcb_connection_t* x = m_connection->get();
    const xcb_screen_t& screen = m_connection->screen();
    xcb_generic_error_t* error = nullptr;
    const auto installed = requireReply(
        xcb_list_installed_colormaps_reply(x, xcb_list_installed_colormaps(x, screen.root), &error),
        &error, "ListInstalledColormaps");
    // The first installed colormap is taken when there are several; the screen's default serves
    // when the list is empty.
    if (xcb_list_installed_colormaps_cmaps_length(installed.get()) > 0)
        return xcb_list_installed_colormaps_cmaps(installed.get())[0];
    return screen.default_colormap;
}

}  // namespace platform::x11
