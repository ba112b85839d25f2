/*
 * Checks how takePortalFile treats the file a screenshot portal names. The user's own PNG is read
 * and then removed, while a link, a pipe, a folder, another format, an oversized file or another
 * user's file must throw PlatformError and stay where it is. The fixture gives every test a fresh
 * folder with one saved pattern, and the refusal test builds its bad files beside it, one after
 * another under a single name.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>

#include "platform/core/PlatformError.h"
#include "platform/grab/PortalFile.h"
#include "support/CaptureTestSupport.h"
#include "support/PicturePatterns.h"

using capture_testing::firstDifference;

namespace {

class PortalFileTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        picture = testing_support::knownPattern(QSize(37, 21));
        pictureFile = folder.filePath(QStringLiteral("Screenshot-1.png"));
        ASSERT_TRUE(picture.save(pictureFile));
    }

    QTemporaryDir folder;
    QImage picture;
    QString pictureFile;
};

TEST_F(PortalFileTest, ThePortalsPictureIsReadAndItsFileRemoved) {
    EXPECT_EQ(firstDifference(platform::takePortalFile(pictureFile), picture), "");
    EXPECT_FALSE(QFileInfo::exists(pictureFile));
}

TEST_F(PortalFileTest, AFileThatIsNotThePortalsOwnPictureIsRefusedAndLeftAlone) {
    const QString named = folder.filePath(QStringLiteral("named"));
    // A case creates its file at the shared path and gives the size limit for the call. The limit
    // of the oversized case is one byte less than the picture it copies.
    const struct {
        const char* what;
        std::function<bool()> make;
        std::int64_t bound;
    } cases[] = {
        {"a link to the user's picture", [&] { return QFile::link(pictureFile, named); },
         platform::kPortalFileBound},
        // A read would wait for a writer that never comes.
        {"a pipe", [&] { return ::mkfifo(QFile::encodeName(named).constData(), 0600) == 0; },
         platform::kPortalFileBound},
        {"a folder", [&] { return QDir(folder.path()).mkdir(QStringLiteral("named")); },
         platform::kPortalFileBound},
        {"a picture that is not PNG", [&] { return picture.save(named, "BMP"); },
         platform::kPortalFileBound},
        {"a file larger than the bound", [&] { return QFile::copy(pictureFile, named); },
         QFileInfo(pictureFile).size() - 1},
        {"another user's file",
         [&] {
             // Without root this stops before the copy, so the skipped case leaves nothing under
             // the shared name.
             return ::geteuid() == 0 && QFile::copy(pictureFile, named) &&
                    ::chown(QFile::encodeName(named).constData(), 65534, 65534) == 0;
         },
         platform::kPortalFileBound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.make()) {
            ASSERT_NE(::geteuid(), 0u) << "could not make it";
            continue;  // only root can give a file away
        }
        EXPECT_THROW(platform::takePortalFile(named, c.bound), platform::PlatformError);
        // exists() looks through a link at its target, so the link itself is asked for separately.
        EXPECT_TRUE(QFileInfo(named).exists() || QFileInfo(named).isSymLink());
        EXPECT_TRUE(QFileInfo::exists(pictureFile));
        // remove() deletes a link, pipe or file but not a folder, and rmdir() does the opposite.
        // Between them the name is free for the next case.
        QFile::remove(named);
        QDir(folder.path()).rmdir(QStringLiteral("named"));
    }
}

}  // namespace
