#include "platform/pictureio/BmpEncoder.h"

#include <QIODevice>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/core/PlatformError.h"

namespace platform {

namespace {

constexpr qsizetype kFileHeaderSize = 14;
constexpr qsizetype kInfoHeaderSize = 40;
// Large enough that the system calls disappear next to the copying, small enough to
// stay in the cache.
constexpr qsizetype kBlockBytes = qsizetype(1) << 20;

void put16(char* at, quint16 value) { qToLittleEndian(value, at); }
void put32(char* at, quint32 value) { qToLittleEndian(value, at); }

void writeAll(QIODevice& device, const char* data, qsizetype size) {
    if (device.write(data, size) != size) throw PlatformError("Cannot write the bitmap file");
}

QByteArray headers(const QImage& image, int bitsPerPixel, qsizetype paletteEntries,
                   qsizetype rowBytes) {
    const qsizetype paletteBytes = paletteEntries * 4;
    const qsizetype pixelOffset = kFileHeaderSize + kInfoHeaderSize + paletteBytes;
    const qint64 fileSize = pixelOffset + qint64(rowBytes) * image.height();
    if (fileSize > 0xFFFFFFFFLL) throw PlatformError("The picture is too large for a bitmap file");
    QByteArray bytes(pixelOffset, '\0');
    char* at = bytes.data();
    at[0] = 'B';
    at[1] = 'M';
    put32(at + 2, quint32(fileSize));
    put32(at + 10, quint32(pixelOffset));
    put32(at + 14, quint32(kInfoHeaderSize));
    put32(at + 18, quint32(image.width()));
    put32(at + 22, quint32(image.height()));  // positive: rows stored bottom-up
    put16(at + 26, 1);
    put16(at + 28, quint16(bitsPerPixel));
    put32(at + 30, 0);  // no compression
    put32(at + 34, quint32(rowBytes * image.height()));
    // 96 dpi, as the screen the pictures come from.
    put32(at + 38, 3780);
    put32(at + 42, 3780);
    put32(at + 46, quint32(paletteEntries));
    put32(at + 50, 0);
    const QList<QRgb> palette = image.colorTable();
    for (qsizetype i = 0; i < paletteEntries; ++i) {
        char* entry = at + kFileHeaderSize + kInfoHeaderSize + i * 4;
        entry[0] = char(qBlue(palette[i]));
        entry[1] = char(qGreen(palette[i]));
        entry[2] = char(qRed(palette[i]));
    }
    return bytes;
}

// Hands rows, bottom one first, to fill() and writes them in blocks.
template <class FillRow>
void writeRows(const QImage& image, qsizetype rowBytes, QIODevice& device, FillRow fill) {
    const qsizetype rowsPerBlock = std::max<qsizetype>(1, kBlockBytes / rowBytes);
    std::vector<char> block(size_t(std::min<qsizetype>(rowsPerBlock, image.height()) * rowBytes));
    int y = image.height() - 1;
    while (y >= 0) {
        char* at = block.data();
        qsizetype rows = 0;
        for (; rows < rowsPerBlock && y >= 0; ++rows, --y, at += rowBytes) {
            fill(y, at);
        }
        writeAll(device, block.data(), rows * rowBytes);
    }
}

}  // namespace

void writeBmp(const QImage& image, QIODevice& device) {
    if (image.isNull()) throw PlatformError("Invalid picture");
    if (image.format() == QImage::Format_Indexed8 ||
        (!image.colorTable().isEmpty() && image.depth() <= 8)) {
        const QImage indexed = image.format() == QImage::Format_Indexed8
                                   ? image
                                   : image.convertToFormat(QImage::Format_Indexed8);
        const qsizetype entries = std::min<qsizetype>(indexed.colorCount(), 256);
        const qsizetype rowBytes = (qsizetype(indexed.width()) + 3) & ~qsizetype(3);
        const QByteArray head = headers(indexed, 8, entries, rowBytes);
        writeAll(device, head.constData(), head.size());
        writeRows(indexed, rowBytes, device, [&](int y, char* row) {
            std::memcpy(row, indexed.constScanLine(y), size_t(indexed.width()));
            std::memset(row + indexed.width(), 0, size_t(rowBytes - indexed.width()));
        });
        return;
    }
    // 32-bit pixels are read in place; any other layout is brought to it once.
    const bool direct =
        image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32;
    const QImage pixels = direct ? image : image.convertToFormat(QImage::Format_RGB32);
    const qsizetype rowBytes = (qsizetype(pixels.width()) * 3 + 3) & ~qsizetype(3);
    const QByteArray head = headers(pixels, 24, 0, rowBytes);
    writeAll(device, head.constData(), head.size());
    const int width = pixels.width();
    writeRows(pixels, rowBytes, device, [&](int y, char* row) {
        const auto* source = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        auto* target = reinterpret_cast<uchar*>(row);
        int x = 0;
        if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
            // A pixel in memory is blue, green, red, alpha: all four bytes are stored and
            // the next pixel covers the alpha. The last one goes byte by byte, as its
            // fourth byte could lie past the block.
            for (; x + 1 < width; ++x, target += 3) std::memcpy(target, source + x, 4);
        }
        for (; x < width; ++x, target += 3) {
            const QRgb pixel = source[x];
            target[0] = uchar(qBlue(pixel));
            target[1] = uchar(qGreen(pixel));
            target[2] = uchar(qRed(pixel));
        }
        std::memset(target, 0, size_t(rowBytes - qsizetype(width) * 3));
    });
}

}  // namespace platform
