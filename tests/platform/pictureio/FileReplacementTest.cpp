/*
 * Checks which file replaceFile writes to and what mode the result has, depending on who owns what
 * already stands at the target. The tests put a file or link there, give it to another user where
 * the case asks for it, and replace it through writeNew, which can also report the mode of the
 * file while it is being written. Changing the owner needs root, so without it a test is skipped
 * when it reaches such a case. The fixture fixes the umask, on which the expected modes depend.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/core/PlatformError.h"
#include "platform/pictureio/FileReplacement.h"

namespace {

// The owner of the files another local user would plant: "nobody" on Debian.
constexpr uid_t kOtherUser = 65534;

// A file that cannot be opened reads as empty, which never equals the texts the tests expect.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes, mode_t mode) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return false;
    file.close();
    // Set after creation because the umask would otherwise cut it down: 0666 under 022 would
    // become 0644.
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

mode_t modeOf(const QString& path) {
    // The result keeps the permission, set-id and sticky bits. A failed stat gives a value that
    // matches no expected mode.
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777
                                                                     : mode_t(-1);
}

// Gives a file, or a link itself, to another user; only root can.
bool giveToOtherUser(const QString& path) {
    // lchown changes the link itself, where chown would change the file it points to.
    return ::lchown(QFile::encodeName(path).constData(), kOtherUser, kOtherUser) == 0;
}

// The mode is read inside the callback, through the open handle, because that is when the new file
// is still being written. A failed ASSERT there leaves only the callback, not the calling test.
void writeNew(const QString& path, mode_t* modeWhileWriting = nullptr) {
    platform::replaceFile(path, platform::Durability::LeaveToSystem, [&](QFileDevice& file) {
        if (modeWhileWriting) {
            struct stat status {};
            ASSERT_EQ(::fstat(file.handle(), &status), 0);
            *modeWhileWriting = status.st_mode & 07777;
        }
        file.write("new picture");
    });
}

class FileReplacementTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        // The umask belongs to the whole process, so the old one is kept for TearDown to put back.
        m_mask = ::umask(022);
    }
    void TearDown() override { ::umask(m_mask); }

    QString at(const char* name) const { return folder.filePath(QLatin1String(name)); }

    QTemporaryDir folder;

private:
    mode_t m_mask = 0;
};

}  // namespace

// A link at the target is followed only where it is the user's own: another user's link
// in a shared folder would have the picture replace the file it points to.
TEST_F(FileReplacementTest, FollowsOnlyTheUsersOwnLinks) {
    struct Case {
        const char* name;
        bool linkOfAnotherUser;
        bool followed;
    };
    // The case that needs no root comes first, so it is still checked before the other one skips.
    const Case cases[] = {
        {"the user's own link", false, true},
        {"another user's link", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString victim = at("victim.txt");
        const QString link = at("shot.png");
        // Removes the link of the previous case but not its target, since QFile::link fails on a
        // name that is taken.
        QFile::remove(link);
        ASSERT_TRUE(writeFile(victim, "the user's own file", 0600));
        ASSERT_TRUE(QFile::link(victim, link));
        if (c.linkOfAnotherUser && !giveToOtherUser(link))
            GTEST_SKIP() << "only root can give a link to another user";

        if (c.followed) {
            writeNew(link);
            EXPECT_EQ(contents(victim), "new picture");
            EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link itself was replaced";
        } else {
            try {
                writeNew(link);
                ADD_FAILURE() << "another user's link was followed";
            } catch (const platform::PlatformError& error) {
                EXPECT_NE(std::string(error.what()).find("another user"), std::string::npos)
                    << error.what();
            }
            EXPECT_EQ(contents(victim), "the user's own file");
        }
        // The two entries are the link and its target. Hidden files are listed too, so a temporary
        // file with a leading dot would be counted.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 2)
            << "a temporary file was left behind";
    }
}

// The mode of the file it replaces carries over only from a file of the user's own, and
// the picture is never readable by others before it is whole.
TEST_F(FileReplacementTest, TakesTheModeOnlyFromTheUsersOwnFile) {
    struct Case {
        const char* name;
        mode_t oldMode;
        bool ofAnotherUser;
        mode_t newMode;
    };
    // An old mode of 0 means that no file is made. The last two cases differ only in the owner:
    // the user's own 0666 is kept, while another user's gives way to 0644, as if no file had been
    // there.
    const Case cases[] = {
        {"no file yet", 0, false, 0644},
        {"the user's private file", 0600, false, 0600},
        {"the user's file open to all", 0666, false, 0666},
        {"another user's file open to all", 0666, true, 0644},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = at("shot.png");
        // Without this the file left by the previous case would pass on its mode.
        QFile::remove(target);
        if (c.oldMode != 0) {
            ASSERT_TRUE(writeFile(target, "old", c.oldMode));
            if (c.ofAnotherUser && !giveToOtherUser(target))
                GTEST_SKIP() << "only root can give a file to another user";
        }
        mode_t whileWriting = 0;
        writeNew(target, &whileWriting);
        // 077 selects the bits for group and others. They must be clear even in the cases that end
        // as 0644 or 0666, so the mode may be widened only after the content is written.
        EXPECT_EQ(whileWriting & 077, 0u)
            << "readable by others while written: " << std::oct << whileWriting;
        EXPECT_EQ(modeOf(target), c.newMode) << std::oct << modeOf(target);
        EXPECT_EQ(contents(target), "new picture");
    }
}
