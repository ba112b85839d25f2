/*
 * Computes test pictures from pixel coordinates by fixed formulas, so that a test can build the
 * same picture again and compare it.
 */
#include "support/PicturePatterns.h"

#include <QRandomGenerator>

namespace testing_support {

// Red and green repeat every 251 columns and 241 rows, and blue counts those repeats. At (300,
// 250) with seed 0 the colour is (49, 9, 17), the 17 being 1 * 16 + 1.
QImage knownPattern(QSize size, int seed) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = qRgb(x % 251, (y + seed) % 241, (x / 251 * 16 + y / 241 + seed * 40) % 256);
    }
    return image;
}

QImage noisePattern(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    // The fixed seed gives the same noise on every run.
    QRandomGenerator random(99);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = qRgb(x & 0xff, y & 0xff, static_cast<int>(random.bounded(256)));
    }
    return image;
}

// Blocks are 5 wide and 4 high, and each row of blocks starts three colours further on. At (12, 9)
// the index is (2 + 2 * 3) % 8 = 0, red.
QImage fewColourPattern(QSize size) {
    const QRgb colours[] = {qRgb(255, 0, 0),     qRgb(0, 255, 0),   qRgb(0, 0, 255),
                            qRgb(255, 255, 0),   qRgb(0, 255, 255), qRgb(255, 0, 255),
                            qRgb(255, 255, 255), qRgb(0, 0, 0)};
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, colours[(x / 5 + y / 4 * 3) % 8]);
    return image;
}

// One step right adds 37, 101, 13 and, when translucent, 29 to red, green, blue and alpha, modulo
// 256. The conversion comes last, so a format with fewer bits may round these differences away.
QImage variedPattern(QSize size, QImage::Format format, bool translucent) {
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y,
                           qRgba((x * 37 + y * 11) & 0xFF, (x * 101 + y * 7) & 0xFF,
                                 (x * 13 + y * 59 + 200) & 0xFF,
                                 translucent ? (x * 29 + y * 3) & 0xFF : 0xFF));
    return image.convertToFormat(format);
}

QList<QRgb> distinctColours() {
    QList<QRgb> colours;
    for (int i = 0; i < 256; ++i) colours.append(qRgb(i, 255 - i, (i * 37) % 256));
    return colours;
}

// For coordinates from zero up the result fits the 256-entry table: (100, 10) gives 350 % 256 =
// 94.
int tileIndex(int x, int y) { return (x * 3 + y * 5) % 256; }

QImage indexedTile(QSize size) {
    QImage tile(size, QImage::Format_Indexed8);
    tile.setColorTable(distinctColours());
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) tile.setPixel(x, y, uint(tileIndex(x, y)));
    return tile;
}

}  // namespace testing_support
