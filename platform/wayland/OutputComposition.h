#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <cstdint>
#include <vector>

#include "platform/core/PictureObject.h"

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
    QString name;    // the output's name
};

// Bytes a pixel of a wl_shm format takes where this program knows the format, else 0.
int shmBytesPerPixel(std::uint32_t format);

// The frames in one opaque picture with its layout: the box around the outputs' logical
// places at the highest of their scales (device pixels per logical pixel, fractional where
// the desktop scales so), black where no output is. An output at the highest scale is
// copied pixel for pixel; one of a lower scale is enlarged to it, each pixel to the nearest
// picture pixels (a whole factor replicates it), and keeps its own pixels beside. XRGB8888
// and ARGB8888 frames are copied once, straight into the picture. Throws PlatformError for
// a pixel format it does not know.
PictureObject composeOutputs(const std::vector<OutputFrame>& frames);

}  // namespace platform::wayland
