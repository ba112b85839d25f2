#pragma once

#include <QByteArray>
#include <QImage>

namespace platform {

// Encodes a picture as PNG for the clipboard, built for speed over size: 8-bit RGB (RGBA
// where the picture has alpha), each row filtered against its left neighbour and
// compressed with zlib's run-length strategy. Flat areas of a screen, the bulk of a
// screenshot, still shrink to almost nothing; a photo stays about a fifth larger than at
// the default settings, made in a fraction of the time. Returns nothing for a null picture.
QByteArray encodeFastPng(const QImage& image);

}  // namespace platform
