#pragma once

#include <QImage>
#include <QRect>
#include <cstdint>
#include <vector>

namespace platform::wayland {

// One output's frame as the compositor copied it, and where the output stands.
struct OutputFrame {
    const uchar* pixels;   // the buffer's rows as the compositor wrote them
    std::uint32_t format;  // a wl_shm format
    int width;
    int height;
    int stride;
    bool yInverted;  // the rows run from the bottom up
    int transform;   // the output's wl_output transform
    QRect logical;   // the output's place and size in the desktop's logical layout
};

// Bytes a pixel of a wl_shm format takes where this program knows the format, else 0.
int shmBytesPerPixel(std::uint32_t format);

// The frames in one opaque picture, laid out as grim lays them out (the screenshot portal
// of wlroots desktops runs grim): the box around the outputs' logical places at `scale`
// device pixels a logical pixel (the outputs' highest scale), black where no output is. A
// frame of as many device pixels as its place is copied pixel for pixel, others are scaled
// to fit. XRGB8888 and ARGB8888 frames are copied once, straight into the picture. Throws
// PlatformError for a pixel format it does not know.
QImage composeOutputs(const std::vector<OutputFrame>& frames, int scale);

}  // namespace platform::wayland
