#include "platform/pictureio/PictureFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QScreen>
#include <QtEndian>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "platform/core/PlatformError.h"
#include "platform/pictureio/BmpEncoder.h"
#include "platform/pictureio/FileReplacement.h"
#include "platform/pictureio/PngEncoder.h"

namespace platform {

namespace {

// Bitmap rows are read in blocks of about this size.
constexpr qsizetype kReadBlockBytes = qsizetype(1) << 18;

// The most pixels a picture may have: 64 million (a quarter gigabyte at four bytes a
// pixel), or the whole desktop where that is more, so any capture of it opens again. A
// header can announce any size in a few bytes; Qt's readers would take up to a gigabyte.
qint64 largestPicturePixels() {
    qint64 desktop = 0;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QSize size = screen->virtualSize() * screen->devicePixelRatio();
            desktop = qint64(size.width()) * size.height();
        }
    }
    return std::max<qint64>(qint64(64) << 20, desktop);
}

void refuseOversized(qint64 width, qint64 height) {
    if (width * height > largestPicturePixels())
        throw PlatformError("The picture file is too large to open");
}

enum class PictureFormat { Unknown, Gif, Jpeg, Bmp, Png };

PictureFormat formatOf(const QByteArray& bytes) {
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a")) return PictureFormat::Gif;
    if (bytes.startsWith("\xFF\xD8\xFF")) return PictureFormat::Jpeg;
    if (bytes.startsWith("BM")) return PictureFormat::Bmp;
    if (bytes.startsWith("\x89PNG\r\n\x1a\n")) return PictureFormat::Png;
    return PictureFormat::Unknown;
}

QByteArray readerFormat(PictureFormat format) {
    switch (format) {
        case PictureFormat::Gif:
            return "gif";
        case PictureFormat::Jpeg:
            return "jpeg";
        case PictureFormat::Bmp:
            return "bmp";
        case PictureFormat::Png:
            return "png";
        case PictureFormat::Unknown:
            break;
    }
    throw PlatformError("Not a GIF, JPEG, BMP or PNG file");
}

// Walks the GIF's blocks from the header to the trailer that ends every complete stream.
bool gifReachesItsTrailer(const QByteArray& bytes) {
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype size = bytes.size();
    auto colourTableBytes = [](uchar flags) {
        return (flags & 0x80) ? qsizetype(3) << ((flags & 0x07) + 1) : qsizetype(0);
    };
    // Data sub-blocks: a length byte each, a zero length ends them.
    auto skipSubBlocks = [&](qsizetype at) {
        while (at < size && data[at] != 0) at += data[at] + 1;
        return at + 1;
    };
    if (size < 13) return false;
    qsizetype at = 13 + colourTableBytes(data[10]);
    while (at < size) {
        switch (data[at]) {
            case 0x3B:
                return true;
            case 0x21:
                at = skipSubBlocks(at + 2);
                break;
            case 0x2C:
                if (at + 10 > size) return false;
                at += 10 + colourTableBytes(data[at + 9]);
                at = skipSubBlocks(at + 1);  // after the LZW code size
                break;
            default:
                return false;
        }
    }
    return false;
}

// Walks the JPEG's segments from its start to the end-of-image marker after its scans:
// what follows that marker (a phone's "motion photo" appends a whole video) is not the
// picture's, whatever bytes it holds.
bool jpegReachesItsEnd(const QByteArray& bytes) {
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype size = bytes.size();
    bool scanned = false;
    qsizetype at = 2;  // after the start-of-image marker
    while (at + 1 < size) {
        if (data[at] != 0xFF) return false;
        const uchar marker = data[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0xD9) return scanned;
        // Markers without a segment: restarts and TEM.
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            at += 2;
            continue;
        }
        if (at + 3 >= size) return false;
        const qsizetype length = qFromBigEndian<quint16>(data + at + 2);
        if (length < 2) return false;
        at += 2 + length;
        if (marker != 0xDA) continue;
        // The entropy-coded data runs to the next marker that is neither a stuffed zero
        // nor a restart.
        scanned = true;
        while (at + 1 < size && !(data[at] == 0xFF && data[at + 1] != 0 &&
                                  !(data[at + 1] >= 0xD0 && data[at + 1] <= 0xD7)))
            ++at;
    }
    return false;
}

// Walks the PNG's chunks to the IEND chunk that ends every complete file.
bool pngReachesItsEnd(const QByteArray& bytes) {
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype size = bytes.size();
    qsizetype at = 8;  // after the signature
    while (at + 12 <= size) {
        const quint32 length = qFromBigEndian<quint32>(data + at);
        if (std::memcmp(data + at + 4, "IEND", 4) == 0) return true;
        if (length > quint32(size)) return false;
        at += 12 + qsizetype(length);
    }
    return false;
}

// A GIF's picture is its logical screen. Qt's reader takes a screen with no width or
// height from the frames instead, so a few bytes placing a frame far out made it fill a
// huge picture for seconds. A real screen's LZW data also needs a bit for every 4096
// pixels at the very least (codes are 3 to 12 bits, each at most 4096 pixels long), so a
// screen larger than the file could ever fill is refused before any memory is taken.
bool gifScreenIsPlausible(const QByteArray& bytes) {
    if (bytes.size() < 10) return false;
    const auto* at = reinterpret_cast<const uchar*>(bytes.constData());
    const quint64 width = qFromLittleEndian<quint16>(at + 6);
    const quint64 height = qFromLittleEndian<quint16>(at + 8);
    return width > 0 && height > 0 && width * height <= quint64(bytes.size()) * 8 / 3 * 4096;
}

// Qt's readers fill a picture whose data ends early with whatever they have, so a cut-off
// file is caught here by what each format must end with or contain.
bool looksComplete(PictureFormat format, const QByteArray& bytes) {
    switch (format) {
        case PictureFormat::Gif:
            return gifScreenIsPlausible(bytes) && gifReachesItsTrailer(bytes);
        case PictureFormat::Jpeg:
            // A thumbnail inside the header has scans and an end marker of its own, inside
            // a segment the walk steps over.
            return jpegReachesItsEnd(bytes);
        case PictureFormat::Png:
            return pngReachesItsEnd(bytes);
        case PictureFormat::Bmp: {
            if (bytes.size() < 54) return false;
            const auto* at = reinterpret_cast<const uchar*>(bytes.constData());
            const quint32 pixelOffset = qFromLittleEndian<quint32>(at + 10);
            const quint32 headerSize = qFromLittleEndian<quint32>(at + 14);
            if (headerSize < 40) return pixelOffset < quint64(bytes.size());
            const qint32 width = qFromLittleEndian<qint32>(at + 18);
            const qint32 height = qFromLittleEndian<qint32>(at + 22);
            const quint16 bits = qFromLittleEndian<quint16>(at + 28);
            const quint32 compression = qFromLittleEndian<quint32>(at + 30);
            // Run-length data has no fixed size; its reader stops at its end marker.
            if (compression == 1 || compression == 2) return pixelOffset < quint64(bytes.size());
            const quint64 rowBytes = ((quint64(std::abs(qint64(width))) * bits + 31) / 32) * 4;
            return quint64(pixelOffset) + rowBytes * quint64(std::abs(qint64(height))) <=
                   quint64(bytes.size());
        }
        case PictureFormat::Unknown:
            break;
    }
    return false;
}

// Uncompressed 24-bit bitmaps, what Save As writes, are unpacked here: Qt's reader takes
// several times as long over them. Any other kind of bitmap is left to it.
struct PlainBmp24 {
    quint32 pixelOffset = 0;
    qint32 width = 0;
    qint32 height = 0;  // positive: the bottom row comes first
    int rows = 0;
    qsizetype rowBytes = 0;
    qint32 dotsPerMeterX = 0;
    qint32 dotsPerMeterY = 0;
};

constexpr qsizetype kBmpHeadersSize = 54;

// The layout of a plain 24-bit bitmap from its first kBmpHeadersSize bytes; nothing for
// any other kind.
std::optional<PlainBmp24> plainBmp24(const uchar* at) {
    PlainBmp24 layout;
    layout.pixelOffset = qFromLittleEndian<quint32>(at + 10);
    const quint32 headerSize = qFromLittleEndian<quint32>(at + 14);
    layout.width = qFromLittleEndian<qint32>(at + 18);
    layout.height = qFromLittleEndian<qint32>(at + 22);
    if (at[0] != 'B' || at[1] != 'M' || headerSize < 40 ||
        layout.pixelOffset < 14 + quint64(headerSize) || qFromLittleEndian<quint16>(at + 26) != 1 ||
        qFromLittleEndian<quint16>(at + 28) != 24 || qFromLittleEndian<quint32>(at + 30) != 0 ||
        layout.width <= 0 || layout.height == 0 ||
        layout.height == std::numeric_limits<qint32>::min())
        return std::nullopt;
    layout.rows = std::abs(layout.height);
    layout.rowBytes = (qsizetype(layout.width) * 3 + 3) & ~qsizetype(3);
    layout.dotsPerMeterX = qFromLittleEndian<qint32>(at + 38);
    layout.dotsPerMeterY = qFromLittleEndian<qint32>(at + 42);
    return layout;
}

QImage pictureFor(const PlainBmp24& layout) {
    refuseOversized(layout.width, layout.rows);
    QImage image(layout.width, layout.rows, QImage::Format_RGB32);
    if (image.isNull()) throw PlatformError("Cannot decode the picture file");
    image.setDotsPerMeterX(layout.dotsPerMeterX);
    image.setDotsPerMeterY(layout.dotsPerMeterY);
    return image;
}

// Unpacks `count` rows stored from file row `first` on.
void unpackRows(const PlainBmp24& layout, QImage& image, int first, int count, const uchar* rows) {
    const int width = layout.width;
    for (int row = first; row < first + count; ++row) {
        const uchar* source = rows + qsizetype(row - first) * layout.rowBytes;
        auto* target = reinterpret_cast<QRgb*>(
            image.scanLine(layout.height > 0 ? layout.rows - 1 - row : row));
        int x = 0;
        if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
            // Four bytes from a pixel's first hold its blue, green and red; the last pixel
            // goes byte by byte, as its fourth byte could lie past the data.
            for (; x + 1 < width; ++x, source += 3) {
                quint32 pixel;
                std::memcpy(&pixel, source, sizeof pixel);
                target[x] = 0xFF000000u | pixel;
            }
        }
        for (; x < width; ++x, source += 3) target[x] = qRgb(source[2], source[1], source[0]);
    }
}

// The file's bytes are known to be complete.
std::optional<QImage> decodePlainBmp24(const QByteArray& bytes) {
    const auto* at = reinterpret_cast<const uchar*>(bytes.constData());
    const std::optional<PlainBmp24> layout = plainBmp24(at);
    if (!layout) return std::nullopt;
    QImage image = pictureFor(*layout);
    unpackRows(*layout, image, 0, layout->rows, at + layout->pixelOffset);
    return image;
}

// Straight from the file in blocks that stay in the cache, so a screen-sized bitmap never
// sits in memory twice. Nothing, with the file at its start again, for any other file.
std::optional<QImage> readPlainBmp24(QFile& file) {
    if (file.isSequential()) return std::nullopt;
    const QByteArray headers = file.peek(kBmpHeadersSize);
    if (headers.size() < kBmpHeadersSize) return std::nullopt;
    const std::optional<PlainBmp24> layout =
        plainBmp24(reinterpret_cast<const uchar*>(headers.constData()));
    if (!layout) return std::nullopt;
    if (quint64(layout->pixelOffset) + quint64(layout->rowBytes) * quint64(layout->rows) >
        quint64(file.size()))
        throw PlatformError("The picture file is damaged");
    QImage image = pictureFor(*layout);
    if (!file.seek(layout->pixelOffset)) throw PlatformError("Cannot read the picture file");
    const int rowsPerBlock =
        int(std::clamp<qsizetype>(kReadBlockBytes / layout->rowBytes, 1, layout->rows));
    std::vector<uchar> block(size_t(rowsPerBlock * layout->rowBytes));
    for (int row = 0; row < layout->rows; row += rowsPerBlock) {
        const int count = std::min(rowsPerBlock, layout->rows - row);
        const qint64 wanted = qint64(count) * layout->rowBytes;
        // A file cut short while it is read is damaged all the same.
        if (file.read(reinterpret_cast<char*>(block.data()), wanted) != wanted)
            throw PlatformError("The picture file is damaged");
        unpackRows(*layout, image, row, count, block.data());
    }
    return image;
}

}  // namespace

PictureObject LoadPicture(const QString& path) {
    // Without waiting on a pipe or a device, whose reads may never end.
    const int descriptor =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) throw PlatformError("Cannot open the picture file");
    QFile file;
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        throw PlatformError("Cannot open the picture file");
    }
    struct stat opened {};
    if (::fstat(descriptor, &opened) != 0) throw PlatformError("Cannot read the picture file");
    if (!S_ISREG(opened.st_mode)) throw PlatformError("The picture file is not a regular file");
    // The largest picture as an uncompressed bitmap, and room for its headers: no picture
    // file it could open is larger, and none is read whole into memory first.
    const qint64 largestFile = largestPicturePixels() * 4 + (qint64(1) << 20);
    if (opened.st_size > largestFile) throw PlatformError("The picture file is too large to open");
    if (std::optional<QImage> image = readPlainBmp24(file)) return PictureObject(std::move(*image));
    // A file that grows while it is read is held to the same bound.
    const QByteArray bytes = file.read(std::min<qint64>(opened.st_size, largestFile) + 1);
    if (file.error() != QFileDevice::NoError) throw PlatformError("Cannot read the picture file");
    if (bytes.size() > largestFile) throw PlatformError("The picture file is too large to open");
    return decodePicture(bytes);
}

PictureObject decodePicture(QByteArray bytes) {
    const PictureFormat format = formatOf(bytes);
    const QByteArray formatName = readerFormat(format);
    if (!looksComplete(format, bytes)) throw PlatformError("The picture file is damaged");
    if (format == PictureFormat::Bmp) {
        if (std::optional<QImage> image = decodePlainBmp24(bytes))
            return PictureObject(std::move(*image));
    }

    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, formatName);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    // The size the header announces is refused before anything is allocated for it; the
    // reader's own limit holds for a frame that grows the picture as it is read.
    const QSize announced = reader.size();
    if (announced.isValid()) refuseOversized(announced.width(), announced.height());
    reader.setAllocationLimit(int((largestPicturePixels() * 4 + (1 << 20) - 1) >> 20));
    QImage image;
    if (!reader.read(&image) || image.isNull())
        throw PlatformError("Cannot decode the picture file");
    return PictureObject(std::move(image));
}

void SavePicture(const PictureObject& picture, const QString& path, SavedFormat format) {
    if (picture.isEmpty()) throw PlatformError("Invalid picture");
    // A user's saved file is to outlive a power cut.
    replaceFile(path, Durability::WaitForDisk, [&](QFileDevice& file) {
        if (format == SavedFormat::Bitmap) return writeBmp(picture.image(), file);
        const QByteArray png = encodeFastPng(picture.image());
        if (png.isEmpty()) throw PlatformError("the picture cannot be encoded as PNG");
        if (file.write(png) != png.size()) throw PlatformError(file.errorString().toStdString());
    });
}

}  // namespace platform
