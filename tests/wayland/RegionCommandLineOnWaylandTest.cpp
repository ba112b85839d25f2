// The region commands of the command line on the sway desktop of the test bed, as a key
// binding runs them: the built program on its own, driven by a pointer device of the
// test's, a full-screen window of the test showing a known pattern in place of the desktop.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

#include "platform/grab/ScreenshotPortal.h"
#include "support/CaptureTestSupport.h"
#include "support/ExternalProgram.h"
#include "support/PicturePatterns.h"
#include "support/TestEnvironment.h"
#include "wayland/PatternWindow.h"
#include "wayland/VirtualPointer.h"

using capture_testing::firstDifference;
using testing_support::waitFor;

namespace {

// Whether sway shows a window of the process: its frozen screen is up.
bool showsWindowOf(qint64 pid) {
    const auto tree = testing_support::runProgram(
        QStringLiteral("swaymsg"),
        {QStringLiteral("-r"), QStringLiteral("-t"), QStringLiteral("get_tree")});
    const std::function<bool(const QJsonObject&)> shows = [&](const QJsonObject& node) {
        if (node[QLatin1String("pid")].toInteger() == pid &&
            node[QLatin1String("visible")].toBool())
            return true;
        for (const char* children : {"nodes", "floating_nodes"})
            for (const QJsonValue child : node[QLatin1String(children)].toArray())
                if (shows(child.toObject())) return true;
        return false;
    };
    return shows(QJsonDocument::fromJson(tree.output).object());
}

class RegionCommandLineOnWaylandTest : public testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariable("XDG_CURRENT_DESKTOP") != QLatin1String("sway"))
            GTEST_SKIP() << "only sway tells which windows a program shows";
        // Under XWayland sway takes the frozen screen, a window no manager frames, in a
        // moment after its X server maps it, and the test cannot see when: a press sent
        // before goes to the window below.
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            GTEST_SKIP() << "the pointer's events cannot be timed for XWayland";
        // The pointer's image would stand in the pictures of the pattern, and in those of
        // the tests after this one. Set first: a seat setting made later takes the seat's
        // devices off it.
        ASSERT_TRUE(
            testing_support::runProgram(QStringLiteral("swaymsg"),
                                        {QStringLiteral("seat"), QStringLiteral("-"),
                                         QStringLiteral("hide_cursor"), QStringLiteral("100")})
                .exitCode == 0);
        pointer = VirtualPointer::create();
        if (!pointer) GTEST_SKIP() << "this desktop offers no virtual pointer";
        screen = QGuiApplication::primaryScreen();
        if (QGuiApplication::screens().size() != 1 || screen->devicePixelRatio() != 1)
            GTEST_SKIP() << "the drag's points are the output's pixels on one unscaled output";
    }

    void show(const QImage& pattern) {
        desktop = std::make_unique<PatternWindow>(screen, pattern);
        desktop->resize(screen->geometry().size());
        desktop->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(desktop.get()));
        desktop->showFullScreen();
        ASSERT_TRUE(waitFor(
            [&] { return firstDifference(platform::takePortalScreenshot(), pattern).empty(); },
            std::chrono::seconds(20)))
            << "the pattern is not on the screen";
    }

    std::unique_ptr<QProcess> start(const QStringList& arguments) {
        auto process = std::make_unique<QProcess>();
        process->setProgram(QStringLiteral(MORROWICK_EXECUTABLE));
        process->setArguments(arguments);
        process->setWorkingDirectory(folder.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QGuiApplication::platformName());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome.path());
        environment.remove(QStringLiteral("MORROWICK_GRAB"));
#if defined(__SANITIZE_ADDRESS__)
        // Mesa's software driver, which Qt's Wayland plugin loads for the frozen screen,
        // keeps 128 bytes at exit and is unloaded before the leak check, which then cannot
        // name it; the program's other memory errors are still caught.
        environment.insert(
            QStringLiteral("ASAN_OPTIONS"),
            environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
#endif
        process->setProcessEnvironment(environment);
        process->start();
        return process;
    }

    // The pointer to a point over the frozen screen of the process, as a user's mouse.
    bool pointAt(QPoint point) { return pointer->moveTo(point, screen->virtualSize()); }

    // Press at one point, release at another.
    bool drag(QPoint from, QPoint to) {
        return pointAt(from) && pointer->press() &&
               pointer->moveTo((from + to) / 2, screen->virtualSize()) && pointAt(to) &&
               pointer->release();
    }

    static int finished(QProcess& process) {
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
            return -1;
        return process.exitCode();
    }

    QString path(const QString& name) const { return QDir(folder.path()).filePath(name); }

    QScreen* screen = nullptr;
    std::unique_ptr<VirtualPointer> pointer;
    std::unique_ptr<PatternWindow> desktop;
    QTemporaryDir folder;
    QTemporaryDir configHome;
};

TEST_F(RegionCommandLineOnWaylandTest, ADragWritesExactlyItsPixelsAndTheLastRegionRepeatsIt) {
    const QSize size = screen->geometry().size();
    const QImage pattern = testing_support::noisePattern(size);
    ASSERT_NO_FATAL_FAILURE(show(pattern));
    const QPoint from(101, 73);
    const QPoint to(341, 250);
    // The release's own pixel is left out, as on X11.
    const QRect dragged(from, QSize(to.x() - from.x(), to.y() - from.y()));

    const std::unique_ptr<QProcess> region =
        start({QStringLiteral("--rectangle"), QStringLiteral("region.png")});
    ASSERT_TRUE(
        waitFor([&] { return showsWindowOf(region->processId()); }, std::chrono::seconds(20)))
        << "no frozen screen";
    ASSERT_TRUE(drag(from, to));
    ASSERT_EQ(finished(*region), 0) << region->readAllStandardError().toStdString();
    EXPECT_EQ(
        firstDifference(QImage(path(QStringLiteral("region.png")), "png"), pattern.copy(dragged)),
        "");

    // Another screen, the same region, with no frozen screen.
    const QImage later = testing_support::knownPattern(size, 9);
    ASSERT_NO_FATAL_FAILURE(show(later));
    const std::unique_ptr<QProcess> again =
        start({QStringLiteral("--last-region"), QStringLiteral("again.bmp")});
    ASSERT_EQ(finished(*again), 0) << again->readAllStandardError().toStdString();
    EXPECT_EQ(
        firstDifference(QImage(path(QStringLiteral("again.bmp")), "bmp"), later.copy(dragged)), "");
}

TEST_F(RegionCommandLineOnWaylandTest, ARegionOnTheClipboardIsPasteableAfterTheProgramEnds) {
    const QImage pattern = testing_support::noisePattern(screen->geometry().size());
    ASSERT_NO_FATAL_FAILURE(show(pattern));
    const std::unique_ptr<QProcess> region =
        start({QStringLiteral("--rectangle"), QStringLiteral("--clipboard")});
    ASSERT_TRUE(
        waitFor([&] { return showsWindowOf(region->processId()); }, std::chrono::seconds(20)));
    ASSERT_TRUE(drag({10, 20}, {60, 45}));
    ASSERT_EQ(finished(*region), 0) << region->readAllStandardError().toStdString();
    const auto pasted = testing_support::runProgram(
        QStringLiteral("wl-paste"), {QStringLiteral("--type"), QStringLiteral("image/png")});
    ASSERT_EQ(pasted.exitCode, 0);
    EXPECT_EQ(firstDifference(QImage::fromData(pasted.output, "png"), pattern.copy(10, 20, 50, 25)),
              "");
    // Leaves the session's clipboard empty, which ends the program that holds it.
    testing_support::runProgram(QStringLiteral("wl-copy"), {QStringLiteral("--clear")});
}

// Escape is left to the X11 tests: sway takes a virtual keyboard's keys off a seat that
// has settings of its own, as the hidden pointer needs.
TEST_F(RegionCommandLineOnWaylandTest, AClickWithoutADragCancelsWithStatusOne) {
    const std::unique_ptr<QProcess> region =
        start({QStringLiteral("--rectangle"), QStringLiteral("none.png")});
    ASSERT_TRUE(
        waitFor([&] { return showsWindowOf(region->processId()); }, std::chrono::seconds(20)));
    ASSERT_TRUE(pointAt({200, 200}) && pointer->press() && pointer->release());
    EXPECT_EQ(finished(*region), 1);
    EXPECT_TRUE(QString::fromLocal8Bit(region->readAllStandardError()).contains("cancelled"));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("none.png"))));
}

}  // namespace
