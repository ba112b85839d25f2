/*
 * Puts a 61 by 29 picture on the system clipboard and reads it back through xclip, a separate
 * process, so what is compared has crossed the clipboard in an image format. The tests share the
 * session's one clipboard, so each of them sets or clears it before looking. One test hands
 * ownership to a serving process and follows it through /proc until another copy ends it.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include "platform/toolkit/Clipboard.h"
#include "support/ExternalProgram.h"
#include "support/PicturePatterns.h"
#include "support/TestEnvironment.h"

using platform::PictureObject;
using testing_support::runProgram;
using testing_support::waitFor;

namespace {

PictureObject knownPicture() { return PictureObject(testing_support::knownPattern(QSize(61, 29))); }

// What another program pastes from the clipboard as the given type.
QImage pastedAs(const char* type) {
    const auto pasted = runProgram(
        QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                  QStringLiteral("-t"), QLatin1String(type), QStringLiteral("-o")});
    EXPECT_EQ(pasted.exitCode, 0) << type;
    // Decoding may give another pixel format, and QImage's == also compares formats, so the result
    // is brought to RGB32 first. Output that cannot be decoded gives a null image, which equals no
    // real picture.
    return QImage::fromData(pasted.output).convertToFormat(QImage::Format_RGB32);
}

// A process that has been reaped has no /proc entry, so a stat that cannot be opened means it is
// gone. Otherwise the state is index 2 after the split, as in "812 (name) Z 1".
bool processGone(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return true;
    // A zombie has ended; only its parent has not looked yet.
    return status.readAll().split(' ').value(2) == "Z";
}

}  // namespace

TEST(ClipboardTest, OtherProgramsPasteThePictureExactly) {
    const PictureObject picture = knownPicture();
    platform::Clipboard::Clear();
    platform::Clipboard::SetData(picture);
    const auto targets =
        runProgram(QStringLiteral("xclip"),
                   {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                    QStringLiteral("TARGETS"), QStringLiteral("-o")});
    EXPECT_TRUE(targets.output.contains("image/png"));
    EXPECT_TRUE(targets.output.contains("image/bmp"));
    EXPECT_EQ(pastedAs("image/png"), picture.image());
    EXPECT_EQ(pastedAs("image/bmp"), picture.image());
}

TEST(ClipboardTest, PictureOutlivesTheProgramUntilAnotherCopy) {
    const PictureObject picture = knownPicture();
    platform::Clipboard::SetData(picture);
    ASSERT_TRUE(QGuiApplication::clipboard()->ownsClipboard());

    // What the program does on its way out: a process of ours takes over the clipboard.
    const std::optional<qint64> server = platform::Clipboard::keepAfterExit();
    // The pid is dereferenced below, so the test has to stop here without one.
    ASSERT_TRUE(server.has_value());
    EXPECT_FALSE(QGuiApplication::clipboard()->ownsClipboard());
    EXPECT_EQ(pastedAs("image/png"), picture.image());

    // Another program copies something: the serving process has nothing left to do.
    const testing_support::CopyingProgram copier("some text");
    ASSERT_TRUE(copier.started());
    EXPECT_TRUE(waitFor([&] { return processGone(*server); }, std::chrono::seconds(10)));
    // After a timeout the server would outlive the test and keep the clipboard.
    if (!processGone(*server)) kill(pid_t(*server), SIGTERM);
}

TEST(ClipboardTest, NothingIsKeptWhenTheProgramNoLongerOwnsTheClipboard) {
    platform::Clipboard::SetData(knownPicture());
    platform::Clipboard::Clear();
    EXPECT_FALSE(platform::Clipboard::keepAfterExit().has_value());
}
