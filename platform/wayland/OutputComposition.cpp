#include "platform/wayland/OutputComposition.h"

#include <wayland-client-protocol.h>

#include <QRegion>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/core/PlatformError.h"

namespace platform::wayland {

namespace {

constexpr quint32 kOpaque = 0xff000000u;

// The QImage format of a wl_shm format's memory (wl_shm's formats are little-endian, as
// this machine is); Format_Invalid for one this program does not know.
QImage::Format imageFormat(std::uint32_t format) {
    switch (format) {
        case WL_SHM_FORMAT_XRGB8888:
        case WL_SHM_FORMAT_ARGB8888:
            return QImage::Format_RGB32;
        case WL_SHM_FORMAT_XBGR8888:
        case WL_SHM_FORMAT_ABGR8888:
            return QImage::Format_RGBX8888;
        case WL_SHM_FORMAT_RGB565:
            return QImage::Format_RGB16;
        case WL_SHM_FORMAT_XRGB2101010:
        case WL_SHM_FORMAT_ARGB2101010:
            return QImage::Format_RGB30;
        case WL_SHM_FORMAT_XBGR2101010:
        case WL_SHM_FORMAT_ABGR2101010:
            return QImage::Format_BGR30;
        case WL_SHM_FORMAT_RGB888:
            return QImage::Format_BGR888;
        case WL_SHM_FORMAT_BGR888:
            return QImage::Format_RGB888;
        default:
            return QImage::Format_Invalid;
    }
}

bool isFourBytesARGB(QImage::Format format) {
    return format == QImage::Format_RGB32 || format == QImage::Format_RGBX8888;
}

const uchar* frameRow(const OutputFrame& frame, int y) {
    return frame.pixels + qsizetype(frame.yInverted ? frame.height - 1 - y : y) * frame.stride;
}

// A frame of XRGB, ARGB, XBGR or ABGR pixels into the picture at `at`, upright and opaque.
void copyFourByteRows(const OutputFrame& frame, QImage& picture, QPoint at) {
    const bool swapRedBlue = imageFormat(frame.format) == QImage::Format_RGBX8888;
    for (int y = 0; y < frame.height; ++y) {
        const auto* from = reinterpret_cast<const quint32*>(frameRow(frame, y));
        auto* to = reinterpret_cast<quint32*>(picture.scanLine(at.y() + y)) + at.x();
        if (swapRedBlue) {
            for (int x = 0; x < frame.width; ++x) {
                const quint32 pixel = from[x];
                to[x] =
                    kOpaque | ((pixel & 0xffu) << 16) | (pixel & 0xff00u) | ((pixel >> 16) & 0xffu);
            }
        } else {
            for (int x = 0; x < frame.width; ++x) to[x] = from[x] | kOpaque;
        }
    }
}

// The frame on its own, upright (rows top down) and opaque, before turning it.
QImage uprightFrame(const OutputFrame& frame, QImage::Format format) {
    if (isFourBytesARGB(format)) {
        QImage own(frame.width, frame.height, QImage::Format_RGB32);
        if (own.isNull()) throw PlatformError("no memory for the screen copy");
        copyFourByteRows(frame, own, {0, 0});
        return own;
    }
    const QImage wrapped(frame.pixels, frame.width, frame.height, frame.stride, format);
    return wrapped.convertToFormat(QImage::Format_RGB32).mirrored(false, frame.yInverted);
}

// The frame as the output shows it: grim mirrors a flipped output's frame, then turns it
// clockwise by the transform's quarter turns.
QImage asShown(QImage image, int transform) {
    if (transform & WL_OUTPUT_TRANSFORM_FLIPPED) image = image.mirrored(true, false);
    if (const int quarterTurns = transform & 3)
        image = image.transformed(QTransform().rotate(90.0 * quarterTurns));
    return image;
}

// The frame's format, once its memory is known to be readable as the compositor tells it.
QImage::Format readableFormat(const OutputFrame& frame) {
    const QImage::Format format = imageFormat(frame.format);
    if (format == QImage::Format_Invalid)
        throw PlatformError("the compositor copies the screen in a pixel format (" +
                            std::to_string(frame.format) + ") this program does not know");
    if (qsizetype(frame.stride) <
        qsizetype(frame.width) * QImage::toPixelFormat(format).bitsPerPixel() / 8)
        throw PlatformError("the compositor's rows are shorter than its outputs are wide");
    return format;
}

QSize shownSize(const OutputFrame& frame) {
    return frame.transform & 1 ? QSize(frame.height, frame.width)
                               : QSize(frame.width, frame.height);
}

double scaleOf(const OutputFrame& frame) {
    return frame.logical.width() > 0 ? double(shownSize(frame).width()) / frame.logical.width()
                                     : 1.0;
}

// The frame into the picture at its place; a frame of another size than its place is
// enlarged to it and keeps its own pixels, which it returns.
QImage drawFrame(QImage& picture, const QRect& place, const OutputFrame& frame) {
    const QImage::Format format = readableFormat(frame);
    if (frame.transform == WL_OUTPUT_TRANSFORM_NORMAL && isFourBytesARGB(format) &&
        place.size() == QSize(frame.width, frame.height)) {
        copyFourByteRows(frame, picture, place.topLeft());
        return {};
    }
    const QImage shown = asShown(uprightFrame(frame, format), frame.transform);
    const bool oneToOne = shown.size() == place.size();
    const QImage placed = oneToOne ? shown : platform::resampledByNearest(shown, place.size());
    for (int y = 0; y < placed.height(); ++y)
        std::memcpy(picture.scanLine(place.y() + y) + place.x() * 4, placed.constScanLine(y),
                    std::size_t(placed.width()) * 4);
    return oneToOne ? QImage() : shown;
}

}  // namespace

int shmBytesPerPixel(std::uint32_t format) {
    const QImage::Format known = imageFormat(format);
    return known == QImage::Format_Invalid ? 0 : QImage::toPixelFormat(known).bitsPerPixel() / 8;
}

PictureObject composeOutputs(const std::vector<OutputFrame>& frames) {
    if (frames.empty()) throw PlatformError("the compositor shows no outputs");
    QRect box;
    double scale = 0;
    for (const OutputFrame& frame : frames) {
        box |= frame.logical;
        scale = std::max(scale, scaleOf(frame));
    }
    // Each output's corner on the nearest picture pixel; an output at the highest scale
    // spans exactly its device pixels, so it is copied 1:1.
    std::vector<QRect> places;
    QRect covered;
    for (const OutputFrame& frame : frames) {
        const QPointF corner = QPointF(frame.logical.topLeft() - box.topLeft()) * scale;
        const QSize size = scaleOf(frame) >= scale * 0.999
                               ? shownSize(frame)
                               : (QSizeF(frame.logical.size()) * scale).toSize();
        places.emplace_back(QPoint(int(std::lround(corner.x())), int(std::lround(corner.y()))),
                            size);
        covered |= places.back();
    }
    QImage picture(QSize(covered.right() + 1, covered.bottom() + 1), QImage::Format_RGB32);
    if (picture.isNull()) throw PlatformError("no memory for the screen copy");
    QRegion uncovered(picture.rect());
    std::vector<OutputPlace> outputs;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const OutputFrame& frame = frames[i];
        QImage ownPixels = drawFrame(picture, places[i], frame);
        uncovered -= places[i];
        // Qt measures a wlroots desktop in logical pixels.
        outputs.push_back({.name = frame.name,
                           .logical = frame.logical,
                           .units = frame.logical,
                           .inPicture = places[i],
                           .ownPixels = std::move(ownPixels),
                           .devicePixels = shownSize(frame)});
    }
    for (const QRect& rect : uncovered)
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            std::fill_n(reinterpret_cast<quint32*>(picture.scanLine(y)) + rect.left(), rect.width(),
                        kOpaque);
    return PictureObject(std::move(picture), DesktopLayout(std::move(outputs), scale));
}

}  // namespace platform::wayland
