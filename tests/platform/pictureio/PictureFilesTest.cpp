#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>

#include "platform/core/PlatformError.h"
#include "platform/pictureio/PictureFiles.h"
#include "support/ExternalProgram.h"
#include "support/PicturePatterns.h"
#include "support/ScratchMount.h"

using platform::LoadPicture;
using platform::PictureObject;
using platform::PlatformError;
using platform::SavePicture;
using testing_support::runProgram;
using testing_support::ScratchMount;

namespace {

// Few enough colours for a GIF palette.
QImage pattern(QSize size = QSize(37, 23)) { return testing_support::fewColourPattern(size); }

QImage indexedPattern() {
    return pattern().convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

int largestChannelDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)),
                                std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

// Rewrites a bottom-up 24-bit bitmap as a top-down one: negative height, rows reversed.
void storeTopRowFirst(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const qint32 height = qFromLittleEndian<qint32>(bytes.constData() + 22);
    const quint32 offset = qFromLittleEndian<quint32>(bytes.constData() + 10);
    const qsizetype rowBytes = (bytes.size() - offset) / height;
    QByteArray flipped = bytes.left(offset);
    for (qint32 row = height - 1; row >= 0; --row)
        flipped += bytes.mid(offset + row * rowBytes, rowBytes);
    qToLittleEndian<qint32>(-height, flipped.data() + 22);
    ASSERT_TRUE(file.seek(0));
    ASSERT_EQ(file.write(flipped), flipped.size());
}

class PictureFilesTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return folder.filePath(name); }

    // Fixtures: Qt writes BMP and JPEG; ImageMagick writes the GIF and the 8-bit BMP
    // (Qt writes no GIF at all).
    QString makeFixture(const QString& kind) {
        const QString source = path(QStringLiteral("source.png"));
        pattern().save(source);
        const QString target = path(QStringLiteral("fixture-") + kind);
        if (kind == QLatin1String("gif") || kind.startsWith(QLatin1String("bmp"))) {
            // bmp24v5: 24-bit pixels behind the largest header.
            const QString out = kind == QLatin1String("gif")    ? QStringLiteral("gif:") + target
                                : kind == QLatin1String("bmp8") ? QStringLiteral("bmp3:") + target
                                                                : QStringLiteral("bmp:") + target;
            const QStringList extra =
                kind == QLatin1String("bmp8")
                    ? QStringList{QStringLiteral("-type"), QStringLiteral("Palette")}
                    : QStringList{QStringLiteral("-alpha"), QStringLiteral("off"),
                                  QStringLiteral("-type"), QStringLiteral("TrueColor")};
            const auto result = runProgram(QStringLiteral("convert"),
                                           QStringList{source} + extra + QStringList{out});
            EXPECT_EQ(result.exitCode, 0);
        } else {
            QImageWriter writer(target, kind.startsWith(QLatin1String("top-down"))
                                            ? QByteArray("bmp")
                                            : kind.toLatin1());
            writer.setQuality(100);
            EXPECT_TRUE(writer.write(pattern()));
            if (kind.startsWith(QLatin1String("top-down"))) storeTopRowFirst(target);
        }
        return target;
    }

    QTemporaryDir folder;
};

}  // namespace

TEST_F(PictureFilesTest, OpensGifJpegAndBmpByTheirContentWhateverTheirName) {
    const struct {
        const char* kind;
        bool lossy;
    } cases[] = {{"gif", false},  {"jpeg", true},     {"bmp", false},
                 {"bmp8", false}, {"bmp24v5", false}, {"top-down", false}};
    for (const auto& fixture : cases) {
        SCOPED_TRACE(fixture.kind);
        const QString made = makeFixture(QLatin1String(fixture.kind));
        // The name says nothing: the first bytes decide.
        const QString misnamed = path(QStringLiteral("picture.txt"));
        QFile::remove(misnamed);
        ASSERT_TRUE(QFile::copy(made, misnamed));
        const PictureObject picture = LoadPicture(misnamed);
        // A lossy picture is compared with what the JPEG decoder itself makes of the file.
        const QImage expected = fixture.lossy ? QImage(made, "jpeg") : pattern();
        ASSERT_EQ(picture.image().size(), expected.size());
        EXPECT_EQ(largestChannelDifference(picture.image().convertToFormat(QImage::Format_RGB32),
                                           expected.convertToFormat(QImage::Format_RGB32)),
                  0);
    }
}

// A bitmap larger than one read block, every pixel its own, opened from the file and from
// its bytes, bottom row first and top row first.
TEST_F(PictureFilesTest, OpensLargeBitmapsAcrossReadBlocks) {
    const QImage varied = testing_support::knownPattern(QSize(301, 487));
    const QString file = path(QStringLiteral("large.bmp"));
    SavePicture(PictureObject(varied), file);
    for (const bool topRowFirst : {false, true}) {
        SCOPED_TRACE(topRowFirst ? "top row first" : "bottom row first");
        if (topRowFirst) storeTopRowFirst(file);
        EXPECT_EQ(LoadPicture(file).image(), varied);
        EXPECT_EQ(platform::decodePicture(fileBytes(file)).image(), varied);
    }
}

// What follows a JPEG's end marker is not its picture, whatever bytes it holds (a phone's
// "motion photo" appends a video, where scan and end markers turn up by chance); a JPEG cut
// off in its scan is refused though a thumbnail in its header is whole. PNG opens by its
// content too, and a PNG cut off before its end is refused.
TEST_F(PictureFilesTest, ReadsAPictureToItsOwnEndAndOpensPng) {
    const auto corpus = [](const char* name) {
        return fileBytes(QStringLiteral(MORROWICK_PICTURE_CORPUS "/") + QLatin1String(name));
    };
    const QByteArray video = QByteArray(
                                 "\x00\x00\x00\x18"
                                 "ftypmp42",
                                 12) +
                             QByteArray("\xFF\xDA\x00\x08\x01\x02\x03\xFF\xD9\x10", 11) +
                             QByteArray(300, '\xFF') + QByteArray("\xFF\xDA\x12", 3);
    for (const char* name : {"baseline.jpg", "progressive.jpg", "gray.jpg"}) {
        SCOPED_TRACE(name);
        const QByteArray jpeg = corpus(name);
        const QImage alone = platform::decodePicture(jpeg).image();
        EXPECT_EQ(platform::decodePicture(jpeg + video).image(), alone);
        EXPECT_THROW(platform::decodePicture(jpeg.left(jpeg.size() - 40)), PlatformError);
    }
    // A whole JPEG as the thumbnail in an APP1 segment, before a main picture cut short.
    const QByteArray thumbnail = corpus("gray.jpg");
    const QByteArray main = corpus("baseline.jpg");
    QByteArray app1("\xFF\xE1", 2);
    const qsizetype length = 2 + 6 + thumbnail.size();
    app1 += char(length >> 8);
    app1 += char(length & 0xff);
    app1 += QByteArray("Exif\0\0", 6) + thumbnail;
    const QByteArray withThumbnail = main.left(2) + app1 + main.mid(2);
    EXPECT_EQ(platform::decodePicture(withThumbnail).image(),
              platform::decodePicture(main).image());
    EXPECT_THROW(platform::decodePicture(withThumbnail.left(withThumbnail.size() - 40)),
                 PlatformError);

    const QString png = QStringLiteral(MORROWICK_PICTURE_CORPUS "/picture.png");
    EXPECT_EQ(LoadPicture(png).image().convertToFormat(QImage::Format_ARGB32),
              QImage(png, "png").convertToFormat(QImage::Format_ARGB32));
    const QByteArray pngBytes = fileBytes(png);
    EXPECT_THROW(platform::decodePicture(pngBytes.left(pngBytes.size() - 12)), PlatformError);
}

// The damaged and oversized files of the fuzz corpus, which the fuzzer starts from too.
TEST_F(PictureFilesTest, RefusesOtherDamagedAndOversizedFiles) {
    const struct {
        const char* name;
        const char* file;
    } cases[] = {
        {"empty", "empty"},
        {"text", "text.txt"},
        {"gif signature alone", "not-a-picture.gif"},
        {"truncated gif", "truncated.gif"},
        {"truncated jpeg", "truncated.jpg"},
        {"truncated bmp", "truncated.bmp"},
        {"headers only", "headers-only.bmp"},
        // Headers that announce 30000 to 65535 pixels a side (gigabytes) around a tiny picture.
        {"huge gif", "huge.gif"},
        {"huge jpeg", "huge.jpg"},
        {"huge bmp", "huge.bmp"},
        {"huge run-length bmp", "huge-rle.bmp"},
        // Found by fuzzing: a screen with no height and a frame placed far out, which Qt's
        // reader filled a picture of for seconds; and a screen the file could never fill.
        {"gif screen without height", "zero-height-screen-hang.gif"},
        {"gif screen larger than its data could fill", "screen-larger-than-data.gif"},
        // 12000 x 12000 pixels: within what Qt's readers would allocate (a gigabyte), far
        // beyond any screen, announced by a few bytes.
        {"gif announcing 12000 x 12000", "large-header.gif"},
        {"jpeg announcing 12000 x 12000", "large-header.jpg"},
        {"run-length bmp announcing 12000 x 12000", "large-header-rle.bmp"},
    };
    for (const auto& bad : cases) {
        SCOPED_TRACE(bad.name);
        const QString file = QStringLiteral(MORROWICK_PICTURE_CORPUS "/") + QLatin1String(bad.file);
        ASSERT_TRUE(QFileInfo(file).isFile()) << bad.file;
        EXPECT_THROW(LoadPicture(file), PlatformError);
    }
    EXPECT_THROW(LoadPicture(path(QStringLiteral("missing.bmp"))), PlatformError);
    EXPECT_THROW(LoadPicture(folder.path()), PlatformError);
}

// What is not a regular file, or larger than the largest picture could be, is refused
// before a byte is read: a pipe would hang Open for good and a device or a huge file would
// fill the memory.
TEST_F(PictureFilesTest, RefusesPipesDevicesAndHugeFilesBeforeReading) {
    const QString pipe = path(QStringLiteral("pipe.bmp"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Larger than any picture it could hold, and costing no disk: a sparse file.
    const QString huge = path(QStringLiteral("huge.jpg"));
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\xFF\xD8\xFF");
        ASSERT_TRUE(file.resize(qint64(3) << 30));
    }
    const struct {
        const char* name;
        QString file;
        const char* reason;
    } cases[] = {
        {"a pipe", pipe, "not a regular file"},
        {"a device that never ends", QStringLiteral("/dev/zero"), "not a regular file"},
        {"a folder", folder.path(), "not a regular file"},
        {"a 3 GB file", huge, "too large"},
    };
    for (const auto& refused : cases) {
        SCOPED_TRACE(refused.name);
        try {
            LoadPicture(refused.file);
            ADD_FAILURE() << "opened";
        } catch (const PlatformError& error) {
            EXPECT_NE(std::string(error.what()).find(refused.reason), std::string::npos)
                << error.what();
        }
    }
}

TEST_F(PictureFilesTest, SavesBitmapsThatRoundTripAndOpenElsewhere) {
    const struct {
        const char* name;
        QImage image;
        int bitsPerPixel;
    } cases[] = {
        {"24-bit", pattern(), 24},
        {"8-bit palette", indexedPattern(), 8},
        {"odd width, padded rows", pattern(QSize(3, 2)), 24},
    };
    for (const auto& saved : cases) {
        SCOPED_TRACE(saved.name);
        // No extension: the name is used exactly as given.
        const QString file = path(QStringLiteral("shot"));
        SavePicture(PictureObject(saved.image), file);
        const QByteArray bytes = fileBytes(file);
        EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 28), saved.bitsPerPixel);
        const QImage back = LoadPicture(file).image();
        EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32),
                  saved.image.convertToFormat(QImage::Format_RGB32));
        if (saved.bitsPerPixel == 8) {
            EXPECT_EQ(back.colorTable(), saved.image.colorTable());
        }

        const auto identified =
            runProgram(QStringLiteral("identify"),
                       {QStringLiteral("-format"), QStringLiteral("%m %w %h"), file});
        EXPECT_EQ(identified.exitCode, 0);
        EXPECT_EQ(identified.output, QStringLiteral("BMP3 %1 %2")
                                         .arg(saved.image.width())
                                         .arg(saved.image.height())
                                         .toLatin1());
    }
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).filter("shot").size(), 1);
}

TEST_F(PictureFilesTest, FailedSaveLeavesTheExistingFileAsItWas) {
    const QByteArray before = QByteArray("an earlier picture, kept byte for byte\n").repeated(40);
    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "folder that cannot be written" : "full file system");
        const QString where = path(readOnly ? QStringLiteral("ro") : QStringLiteral("full"));
        ASSERT_TRUE(QDir().mkpath(where));
        const ScratchMount mount(where);
        if (!mount.mounted()) GTEST_SKIP() << "mounting a scratch file system needs root";
        const QString target = QDir(where).filePath(QStringLiteral("shot.bmp"));
        writeBytes(target, before);
        if (readOnly) {
            ASSERT_TRUE(mount.makeReadOnly());
        } else {
            // Fill what is left, so the new picture cannot fit.
            QFile filler(QDir(where).filePath(QStringLiteral("filler")));
            ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
            const QByteArray block(4096, 'x');
            while (filler.write(block) == block.size() && filler.flush()) {
            }
        }
        EXPECT_THROW(SavePicture(PictureObject(pattern(QSize(400, 300))), target), PlatformError);
        EXPECT_EQ(fileBytes(target), before);
        // No half-written temporary file is left behind.
        EXPECT_EQ(QDir(where).entryList(QDir::Files | QDir::Hidden).size(), readOnly ? 1 : 2);
    }
}
