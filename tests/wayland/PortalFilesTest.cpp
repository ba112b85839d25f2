// Desktops' portals write each screenshot to a file of their own choosing (the home
// folder, the pictures folder, /tmp): the program takes it away once read.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QSet>
#include <QStandardPaths>

#include "platform/grab/ScreenshotPortal.h"

namespace {

// The PNG files where portals put their pictures.
QSet<QString> picturesWherePortalsWrite() {
    QSet<QString> found;
    const QStringList folders{QDir::homePath(),
                              QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                              QDir::tempPath()};
    for (const QString& folder : folders) {
        // The temporary folder is shared: only its top level, where portals write.
        const auto depth = folder == QDir::tempPath() ? QDirIterator::NoIteratorFlags
                                                      : QDirIterator::Subdirectories;
        QDirIterator files(folder, {QStringLiteral("*.png")}, QDir::Files | QDir::Hidden, depth);
        while (files.hasNext()) found.insert(files.next());
    }
    return found;
}

}  // namespace

TEST(PortalFilesTest, TenCapturesLeaveNoFileBehind) {
    const QSet<QString> before = picturesWherePortalsWrite();
    for (int capture = 0; capture < 10; ++capture)
        ASSERT_FALSE(platform::takePortalScreenshot().isNull());
    const QSet<QString> left = picturesWherePortalsWrite() - before;
    EXPECT_TRUE(left.isEmpty()) << left.values().join(QLatin1Char(' ')).toStdString();
}
