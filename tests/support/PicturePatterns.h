#pragma once

#include <QImage>
#include <QList>
#include <QSize>

// Pictures whose pixels a test can tell apart, so a shifted, flipped, scaled or
// recoloured copy shows.
namespace testing_support {

// Every pixel tells where it stands (unique up to about 4000 x 3800 pixels); the seed
// makes pictures that differ everywhere.
QImage knownPattern(QSize size, int seed = 0);

// Coordinates in red and green, random blue: no two places look alike, for telling where
// a copied region came from.
QImage noisePattern(QSize size);

// Eight colours in bands and blocks: few enough for a GIF palette, varied enough that a
// swapped channel, a flipped row order or a shifted column shows.
QImage fewColourPattern(QSize size);

// Every pixel differs from its left neighbour in every channel (alpha too when
// translucent), so a filter that reads the wrong neighbour shows; in the given format.
QImage variedPattern(QSize size, QImage::Format format, bool translucent);

// 256 different colours, and the index a palette tile has at a place.
QList<QRgb> distinctColours();
int tileIndex(int x, int y);

// An 8-bit picture of the distinct colours laid out by tileIndex.
QImage indexedTile(QSize size);

}  // namespace testing_support
