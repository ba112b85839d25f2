// On a desktop whose portal refuses screenshots (test.sh starts GNOME so once, its
// permission store saying no): the capture is empty and the command line says why.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "platform/toolkit/PictureSurface.h"
#include "support/MainWindowFixture.h"
#include "wayland/FullScreenRun.h"

namespace {

// Only the exact value "no" counts; with the variable unset, qgetenv gives an empty array and both
// tests skip.
bool desktopRefuses() { return qgetenv("MORROWICK_TEST_SCREENSHOTS") == "no"; }

}  // namespace

TEST(RefusedScreenshotTest, CommandLineExitsWithOneNamingTheRefusalAndWritesNothing) {
    if (!desktopRefuses()) GTEST_SKIP() << "this desktop's portal takes screenshots";
    QTemporaryDir folder;
    const QString file = QDir(folder.path()).filePath(QStringLiteral("screen.png"));
    const FullScreenRun run = runFullScreen(file);
    // Fatal, since the exit code and error text below mean nothing for a program that did not end.
    ASSERT_TRUE(run.finished) << "the program did not end";
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(QString::fromLocal8Bit(run.standardError)
                    .contains(QStringLiteral("cannot grab the screen: the desktop refused")))
        << run.standardError.toStdString();
    // The temporary folder starts out empty, so a file here could only come from this run.
    EXPECT_FALSE(QFileInfo::exists(file));
}

using RefusedScreenshotWindowTest = MainWindowFixture;

TEST_F(RefusedScreenshotWindowTest, CaptureFullScreenGivesTheEmptyViewAndTheWindowBack) {
    if (!desktopRefuses()) GTEST_SKIP() << "this desktop's portal takes screenshots";
    // Filled beforehand so that the emptiness checked below must come from the refused capture,
    // not from a view that never held a picture.
    window->Picture2->setPicture(solidPicture(64, 48));

    // The checks follow without waiting, so the whole capture, refusal included, has to be over
    // when trigger() returns.
    window->mnuFullScreen->trigger();

    EXPECT_TRUE(window->Picture2->Picture().isEmpty());
    EXPECT_TRUE(window->isVisible());
}
