// The picture leaving the program on the headless Wayland desktop: the command line's
// file and the clipboard after the program has gone.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "platform/toolkit/Clipboard.h"
#include "support/CaptureTestSupport.h"
#include "support/ExternalProgram.h"
#include "support/PicturePatterns.h"
#include "wayland/FullScreenRun.h"
#include "wayland/KnownDesktop.h"

using capture_testing::firstDifference;
using testing_support::runProgram;

// The program is run on the platform this test runs on (native Wayland or XWayland);
// neither can read the screen but through the portal.
TEST(OutputOnWaylandTest, FullScreenWritesTheScreenThroughThePortal) {
    const QImage desktop = knownDesktop();
    ASSERT_FALSE(desktop.isNull()) << "MORROWICK_TEST_DESKTOP names no desktop";
    QTemporaryDir folder;
    const QString file = QDir(folder.path()).filePath(QStringLiteral("screen.png"));
    const FullScreenRun run = runFullScreen(file);
    ASSERT_TRUE(run.finished) << "the program did not end";
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    EXPECT_EQ(firstDifference(QImage(file), desktop), "");
}

TEST(OutputOnWaylandTest, PictureOutlivesTheProgramForOtherPrograms) {
#if defined(__SANITIZE_ADDRESS__)
    // Qt's Wayland plugin never frees the selection a native client holds at exit, and the
    // leak check would count the picture in it; the plain suite runs this test.
    if (QGuiApplication::platformName() == QLatin1String("wayland"))
        GTEST_SKIP() << "Qt's Wayland plugin keeps the selection at exit";
#endif
    const QImage image = testing_support::knownPattern(QSize(53, 31));
    platform::Clipboard::SetData(platform::PictureObject(image));
    ASSERT_TRUE(QGuiApplication::clipboard()->ownsClipboard());

    // What the program does on its way out.
    const std::optional<qint64> server = platform::Clipboard::keepAfterExit();
    EXPECT_TRUE(server.has_value());
    const auto pasted = runProgram(QStringLiteral("wl-paste"),
                                   {QStringLiteral("--type"), QStringLiteral("image/png")});
    EXPECT_EQ(pasted.exitCode, 0);
    EXPECT_EQ(firstDifference(QImage::fromData(pasted.output, "PNG"), image), "");

    // Leaves the session's clipboard empty, which ends the server.
    runProgram(QStringLiteral("wl-copy"), {QStringLiteral("--clear")});
}

// `--clipboard` from a key binding: the program ends at once and the screen stays
// pasteable, handed straight to wl-copy also under XWayland.
TEST(OutputOnWaylandTest, CommandLineClipboardStaysPasteableAfterTheProgramEnds) {
    const QImage desktop = knownDesktop();
    ASSERT_FALSE(desktop.isNull()) << "MORROWICK_TEST_DESKTOP names no desktop";
    QProcess program;
    program.setProgram(QStringLiteral(MORROWICK_EXECUTABLE));
    program.setArguments({QStringLiteral("--clipboard")});
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QGuiApplication::platformName());
    environment.remove(QStringLiteral("MORROWICK_GRAB"));
    program.setProcessEnvironment(environment);
    program.start();
    ASSERT_TRUE(program.waitForFinished(60000)) << "the program did not end";
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    const auto pasted = runProgram(QStringLiteral("wl-paste"),
                                   {QStringLiteral("--type"), QStringLiteral("image/png")});
    EXPECT_EQ(pasted.exitCode, 0);
    EXPECT_EQ(firstDifference(QImage::fromData(pasted.output, "PNG"), desktop), "");
    runProgram(QStringLiteral("wl-copy"), {QStringLiteral("--clear")});
}
