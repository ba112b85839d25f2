#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include "platform/core/PlatformError.h"
#include "platform/pictureio/PictureFiles.h"
#include "support/TestEnvironment.h"

using testing_support::waitFor;

namespace {

// Whether the file holds one whole 4K picture of a single colour, as every save makes.
bool isCompletePicture(const QString& path, qint64 size) {
    if (QFileInfo(path).size() != size) return false;
    try {
        const QImage image = platform::LoadPicture(path).image();
        if (image.size() != QSize(3840, 2160)) return false;
        QImage uniform(image.size(), image.format());
        uniform.fill(image.pixel(0, 0));
        return image == uniform;
    } catch (const platform::PlatformError&) {
        return false;
    }
}

}  // namespace

// Killed at any moment of a save, the program leaves the file it saves over either as it
// was or as the whole new picture, never cut short or mixed.
TEST(KilledSaveTest, LeavesTheOldFileOrTheCompleteNewOne) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString target = folder.filePath(QStringLiteral("shot.bmp"));
    QImage old(3840, 2160, QImage::Format_RGB32);
    old.fill(qRgb(0, 0, 0));
    platform::SavePicture(platform::PictureObject(old), target);
    const qint64 size = QFileInfo(target).size();

    constexpr int kRuns = 20;
    int keptOld = 0;
    int killedDuringALaterSave = 0;
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE(run);
        QProcess saver;
        saver.start(QStringLiteral(MORROWICK_SAVE_LOOP), {target});
        ASSERT_TRUE(waitFor([&] { return saver.canReadLine(); }, std::chrono::seconds(20)));
        // The kill lands anywhere from the first save's start to a few saves later.
        QThread::msleep(QRandomGenerator::global()->bounded(400));
        saver.kill();
        ASSERT_TRUE(saver.waitForFinished(10000));
        const QList<QByteArray> started = saver.readAllStandardOutput().split('\n');
        if (started.size() > 3) ++killedDuringALaterSave;
        ASSERT_TRUE(isCompletePicture(target, size));
        const QImage now = platform::LoadPicture(target).image();
        if (now.pixel(0, 0) == qRgb(0, 0, 0)) ++keptOld;
        const QStringList left = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
        if (left.size() != 1) std::printf("left behind: %s\n", qPrintable(left.join(' ')));
        if (run % 2 == 1) platform::SavePicture(platform::PictureObject(old), target);
    }
    std::printf(
        "%d killed saves: the old file kept %d times, a save had finished in the "
        "others; %d killed after more than one save\n",
        kRuns, keptOld, killedDuringALaterSave);
}
