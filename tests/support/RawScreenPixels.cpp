/*
 * Reads and writes the root window's pixels as the raw values the server stores, with no
 * conversion to a colour format. The constructor works out the root's pixel layout from the
 * connection setup and throws if it cannot handle it; put and get then rely on that layout to pack
 * and unpack bytes. A caller uses the masks to tell which bits of a value are red, green and blue.
 */
#include "RawScreenPixels.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace testing_support {

struct RawScreenPixels::Client {
    xcb_connection_t* connection = nullptr;
    const xcb_screen_t* screen = nullptr;
    // Like screen, this points into the setup data that the connection owns, so neither may be
    // used after disconnecting.
    const xcb_visualtype_t* visual = nullptr;
    int bitsPerPixel = 0;
    int scanlinePad = 32;
    ~Client() { xcb_disconnect(connection); }

    // Rounds a row up to the server's scanline unit. Five pixels of 24 bits are 120 bits, which
    // with a pad of 32 become 128 bits, or 16 bytes.
    int bytesPerLine(int width) const {
        const int bits = width * bitsPerPixel;
        return (bits + scanlinePad - 1) / scanlinePad * scanlinePad / 8;
    }
};

RawScreenPixels::RawScreenPixels(const QByteArray& displayName)
    : m_client(std::make_unique<Client>()) {
    Client& client = *m_client;
    client.connection = xcb_connect(displayName.constData(), nullptr);
    if (xcb_connection_has_error(client.connection)) throw std::runtime_error("no X display");
    const xcb_setup_t* setup = xcb_get_setup(client.connection);
    // put and get handle the lowest byte of a pixel first, which is right only for a server of
    // this byte order.
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        throw std::runtime_error("a server of another byte order");
    client.screen = xcb_setup_roots_iterator(setup).data;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem;
         xcb_format_next(&formats)) {
        // Depth is not storage size: a root of depth 24 often takes 32 bits per pixel, so both
        // figures come from the format listed for its depth.
        if (formats.data->depth == client.screen->root_depth) {
            client.bitsPerPixel = formats.data->bits_per_pixel;
            client.scanlinePad = formats.data->scanline_pad;
        }
    }
    for (auto depths = xcb_screen_allowed_depths_iterator(client.screen); depths.rem;
         xcb_depth_next(&depths)) {
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
             xcb_visualtype_next(&visuals)) {
            if (visuals.data->visual_id == client.screen->root_visual) client.visual = visuals.data;
        }
    }
    // Pixels are copied by whole bytes, so layouts that pack several pixels into one byte are
    // turned away.
    if (!client.visual || client.bitsPerPixel % 8 != 0)
        throw std::runtime_error("a root visual this helper cannot read");
}

RawScreenPixels::~RawScreenPixels() = default;

int RawScreenPixels::depth() const { return m_client->screen->root_depth; }
quint32 RawScreenPixels::redMask() const { return m_client->visual->red_mask; }
quint32 RawScreenPixels::greenMask() const { return m_client->visual->green_mask; }
quint32 RawScreenPixels::blueMask() const { return m_client->visual->blue_mask; }

// Paints from the root's top left corner, calling pixelAt row by row. With four bytes per pixel
// 0x00112233 is stored as 33 22 11 00; bits above the pixel's size are dropped.
void RawScreenPixels::put(QSize size, const std::function<quint32(int x, int y)>& pixelAt) {
    const Client& client = *m_client;
    const int bytes = client.bitsPerPixel / 8;
    const int stride = client.bytesPerLine(size.width());
    xcb_gcontext_t gc = xcb_generate_id(client.connection);
    xcb_create_gc(client.connection, gc, client.screen->root, 0, nullptr);
    // A row at a time keeps each request small.
    std::vector<quint8> row(std::size_t(stride), 0);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const quint32 value = pixelAt(x, y);
            for (int i = 0; i < bytes; ++i)
                row[std::size_t(x * bytes + i)] = quint8(value >> (8 * i));
        }
        xcb_put_image(client.connection, XCB_IMAGE_FORMAT_Z_PIXMAP, client.screen->root, gc,
                      quint16(size.width()), 1, 0, qint16(y), 0, client.screen->root_depth,
                      quint32(row.size()), row.data());
    }
    xcb_free_gc(client.connection, gc);
    // Waits until the server has drawn every row, so that a capture through another connection
    // sees the finished picture.
    std::free(xcb_get_input_focus_reply(client.connection, xcb_get_input_focus(client.connection),
                                        nullptr));
}

// Returns the values row by row: in an area 5 wide, pixel (2, 1) is at index 7. The area must lie
// on the screen, or the server answers with an error and this throws.
QList<quint32> RawScreenPixels::get(const QRect& area) {
    const QSize size = area.size();
    const Client& client = *m_client;
    xcb_get_image_reply_t* reply =
        xcb_get_image_reply(client.connection,
                            xcb_get_image(client.connection, XCB_IMAGE_FORMAT_Z_PIXMAP,
                                          client.screen->root, qint16(area.x()), qint16(area.y()),
                                          quint16(size.width()), quint16(size.height()), ~0u),
                            nullptr);
    if (!reply) throw std::runtime_error("get_image failed");
    const quint8* data = xcb_get_image_data(reply);
    const int bytes = client.bitsPerPixel / 8;
    const int stride = client.bytesPerLine(size.width());
    QList<quint32> values;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            quint32 value = 0;
            for (int i = 0; i < bytes; ++i)
                value |= quint32(data[y * stride + x * bytes + i]) << (8 * i);
            values.append(value);
        }
    }
    // The data pointer leads into the reply, so it is freed only after the last pixel is copied.
    std::free(reply);
    return values;
}

}  // namespace testing_support
