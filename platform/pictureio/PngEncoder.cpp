/*
 * Turns a picture into PNG bytes by splitting its rows into bands that are filtered and compressed
 * on separate threads. encodeFastPng fixes the pixel format and the band limits, then deflateBand
 * fills each Band with raw deflate data and a checksum of its filtered rows. Once the threads are
 * done, the pieces are joined in row order behind one zlib header, the checksums are combined, and
 * appendChunk wraps the result in three chunks. A failed band makes the whole result empty.
 */
#include "platform/pictureio/PngEncoder.h"

#include <zlib.h>

#include <QThread>
#include <QtEndian>
#include <algorithm>
#include <future>
#include <limits>
#include <vector>

namespace platform {

namespace {

constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
constexpr uchar kColourRgb = 2;
constexpr uchar kColourRgba = 6;
constexpr uchar kFilterSub = 1;
// Rows handed to zlib at a time: the filtered bytes stay in the cache.
constexpr int kRowsPerBatch = 16;
// With 1080 rows and 12 cores, 1080 / 64 = 16 allows 12 bands and the maximum cuts that to 8;
// below 128 rows there is one band.
constexpr int kMinimumBandRows = 64;
constexpr int kMaximumBands = 8;

void appendChunk(QByteArray& png, const char type[4], const uchar* data, qsizetype size) {
    char length[4];
    qToBigEndian(quint32(size), length);
    png.append(length, 4);
    // Kept as an offset, since a later append may move the buffer. The CRC covers type and data
    // but not the length.
    const qsizetype start = png.size();
    png.append(type, 4);
    if (size > 0) png.append(reinterpret_cast<const char*>(data), size);
    char crc[4];
    qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef*>(png.constData() + start),
                               uInt(png.size() - start))),
                 crc);
    png.append(crc, 4);
}

// One row in PNG byte order, filtered by its left neighbour, behind its filter byte.
void filterRow(const QRgb* source, int width, int channels, uchar* row) {
    *row++ = kFilterSub;
    // The first pixel has no left neighbour and is stored as it is. Red values 200, 205, 203
    // become 200, 5, 254: the difference wraps modulo 256, and the reader's addition wraps back.
    uchar previous[4] = {0, 0, 0, 0};
    for (int x = 0; x < width; ++x, row += channels) {
        const QRgb pixel = source[x];
        const uchar bytes[4] = {uchar(qRed(pixel)), uchar(qGreen(pixel)), uchar(qBlue(pixel)),
                                uchar(qAlpha(pixel))};
        for (int c = 0; c < channels; ++c) {
            row[c] = uchar(bytes[c] - previous[c]);
            previous[c] = bytes[c];
        }
    }
}

struct Band {
    int firstRow = 0;
    int endRow = 0;
    bool last = false;
    std::vector<uchar> bytes;
    uLong checksum = 0;
    qsizetype filteredBytes = 0;
    bool ok = false;
};

// Raw deflate of one band of rows. Every band but the last ends on a byte boundary with
// an empty stored block, so the bands concatenate into one valid stream.
void deflateBand(const QImage& pixels, int channels, qsizetype rowBytes, Band& band) {
    z_stream stream{};
    // Negative window bits give raw deflate without a zlib header or trailer, which encodeFastPng
    // adds once around the joined bands. On failure ok stays false.
    if (deflateInit2(&stream, 1, Z_DEFLATED, -15, 8, Z_RLE) != Z_OK) return;
    band.filteredBytes = rowBytes * (band.endRow - band.firstRow);
    band.bytes.resize(deflateBound(&stream, uLong(band.filteredBytes)) + 16);
    band.checksum = adler32(0, nullptr, 0);
    std::vector<uchar> batch(size_t(rowBytes) * kRowsPerBatch);
    stream.next_out = band.bytes.data();
    stream.avail_out = uInt(band.bytes.size());
    bool ok = true;
    for (int y = band.firstRow; y < band.endRow && ok;) {
        int rows = 0;
        for (; rows < kRowsPerBatch && y < band.endRow; ++rows, ++y)
            filterRow(reinterpret_cast<const QRgb*>(pixels.constScanLine(y)), pixels.width(),
                      channels, batch.data() + rows * rowBytes);
        band.checksum = adler32(band.checksum, batch.data(), uInt(rows * rowBytes));
        stream.next_in = batch.data();
        stream.avail_in = uInt(rows * rowBytes);
        const bool end = y == band.endRow;
        const int flush = !end ? Z_NO_FLUSH : band.last ? Z_FINISH : Z_SYNC_FLUSH;
        const int result = deflate(&stream, flush);
        ok = result != Z_STREAM_ERROR && stream.avail_in == 0 &&
             (flush != Z_FINISH || result == Z_STREAM_END);
    }
    band.bytes.resize(stream.total_out);
    // For a band ended by a sync flush the stream is unfinished and deflateEnd reports an error;
    // that result is expected and ignored.
    deflateEnd(&stream);
    band.ok = ok;
}

}  // namespace

QByteArray encodeFastPng(const QImage& image) {
    if (image.isNull()) return {};
    const bool alpha = image.hasAlphaChannel();
    const QImage::Format wanted = alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    const QImage pixels = image.format() == wanted ? image : image.convertToFormat(wanted);
    const int width = pixels.width();
    const int height = pixels.height();
    const int channels = alpha ? 4 : 3;
    const qsizetype rowBytes = 1 + qsizetype(width) * channels;
    // Keeps the band sizes within zlib's 32-bit uInt counters, with room for output that is larger
    // than its input.
    if (qint64(rowBytes) * height > qint64(std::numeric_limits<uInt>::max()) / 2) return {};

    // Bands of rows are deflated side by side, one per core, and joined into one stream.
    const int bandCount = std::clamp(
        std::min(QThread::idealThreadCount(), height / kMinimumBandRows), 1, kMaximumBands);
    std::vector<Band> bands(static_cast<size_t>(bandCount));
    for (int i = 0; i < bandCount; ++i) {
        // 64-bit products avoid overflow. With 1000 rows and 3 bands the limits are 0, 333, 666
        // and 1000, so no row is lost or done twice.
        bands[size_t(i)].firstRow = int(qint64(height) * i / bandCount);
        bands[size_t(i)].endRow = int(qint64(height) * (i + 1) / bandCount);
        bands[size_t(i)].last = i + 1 == bandCount;
    }
    // Declared after bands, so that if something throws, the futures wait for their threads before
    // the bands they write to are destroyed.
    std::vector<std::future<void>> helpers;
    for (size_t i = 1; i < bands.size(); ++i)
        helpers.push_back(std::async(
            std::launch::async, [&, i] { deflateBand(pixels, channels, rowBytes, bands[i]); }));
    deflateBand(pixels, channels, rowBytes, bands[0]);
    for (std::future<void>& helper : helpers) helper.get();

    qsizetype compressedSize = 2 + 4;
    uLong checksum = adler32(0, nullptr, 0);
    for (const Band& band : bands) {
        if (!band.ok) return {};
        compressedSize += qsizetype(band.bytes.size());
        // The combination depends on row order and on the length of the second part, hence
        // filteredBytes.
        checksum = adler32_combine(checksum, band.checksum, z_off_t(band.filteredBytes));
    }
    // zlib's header for a 32 KB window at the fastest level, then the bands, then the
    // checksum of all the filtered rows.
    std::vector<uchar> compressed{0x78, 0x01};
    compressed.reserve(size_t(compressedSize));
    for (const Band& band : bands)
        compressed.insert(compressed.end(), band.bytes.begin(), band.bytes.end());
    uchar trailer[4];
    qToBigEndian(quint32(checksum), trailer);
    compressed.insert(compressed.end(), trailer, trailer + 4);

    uchar header[13];
    qToBigEndian(quint32(width), header);
    qToBigEndian(quint32(height), header + 4);
    header[8] = 8;
    header[9] = alpha ? kColourRgba : kColourRgb;
    header[10] = header[11] = header[12] = 0;

    QByteArray png;
    png.reserve(8 + 25 + 12 + qsizetype(compressed.size()) + 12);
    png.append(kSignature, 8);
    appendChunk(png, "IHDR", header, sizeof header);
    appendChunk(png, "IDAT", compressed.data(), qsizetype(compressed.size()));
    appendChunk(png, "IEND", nullptr, 0);
    return png;
}

}  // namespace platform
