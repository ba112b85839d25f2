#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <memory>

#include "capture/Capture.h"
#include "platform/grab/DesktopBackground.h"
#include "platform/grab/ScreenGrabber.h"
#include "support/CaptureTestSupport.h"
#include "support/ExternalProgram.h"
#include "support/PicturePatterns.h"
#include "support/TestEnvironment.h"
#include "support/XdoTool.h"

using capture_testing::firstDifference;
using testing_support::xdotool;

namespace {

// The region commands of the command line as a user runs them from a key binding: the
// program on its own, real pointer and key events through the X server, settings in a
// folder of the test's.
class RegionCommandLineTest : public testing::Test {
protected:
    void SetUp() override {
        screen = QGuiApplication::primaryScreen()->virtualSize();
        pattern = testing_support::knownPattern(screen, 5);
        ASSERT_TRUE(platform::setDesktopBackground(pattern));
    }

    // Qt's scale factors for the program's screens, as QT_SCREEN_SCALE_FACTORS takes them;
    // none by default.
    std::unique_ptr<QProcess> start(const QStringList& arguments,
                                    const QString& screenScaleFactors = {}) {
        auto process = std::make_unique<QProcess>();
        process->setProgram(QStringLiteral(MORROWICK_EXECUTABLE));
        process->setArguments(arguments);
        process->setWorkingDirectory(folder.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome.path());
        if (!screenScaleFactors.isEmpty())
            environment.insert(QStringLiteral("QT_SCREEN_SCALE_FACTORS"), screenScaleFactors);
        process->setProcessEnvironment(environment);
        process->start();
        return process;
    }

    // The frozen screen is up once a window of the program covers the screen.
    bool frozenScreenShown(QProcess& process) {
        return testing_support::waitFor(
            [&] {
                const testing_support::ProgramResult found = testing_support::runProgram(
                    QStringLiteral("xdotool"),
                    {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                     QStringLiteral("--pid"), QString::number(process.processId())});
                return found.exitCode == 0 && !found.output.trimmed().isEmpty();
            },
            std::chrono::seconds(20));
    }

    static bool drag(QPoint from, QPoint to) {
        return xdotool({QStringLiteral("mousemove"), QString::number(from.x()),
                        QString::number(from.y()), QStringLiteral("mousedown"), QStringLiteral("1"),
                        QStringLiteral("mousemove"), QString::number(to.x()),
                        QString::number(to.y()), QStringLiteral("mouseup"), QStringLiteral("1")});
    }

    // Waits for the program to end; its exit status, -1 when it did not end or crashed.
    static int finished(QProcess& process) {
        if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
            return -1;
        return process.exitCode();
    }

    QString path(const QString& name) const { return QDir(folder.path()).filePath(name); }

    QSize screen;
    QImage pattern;
    QTemporaryDir folder;
    QTemporaryDir configHome;
};

TEST_F(RegionCommandLineTest, ADragWritesExactlyItsPixelsAndTheLastRegionRepeatsIt) {
    const QPoint from(101, 73);
    const QPoint to(341, 250);
    // The release's own pixel is left out, as on the window's frozen screen.
    const QRect dragged(from, QSize(to.x() - from.x(), to.y() - from.y()));
    const std::unique_ptr<QProcess> region =
        start({QStringLiteral("--rectangle"), QStringLiteral("region.png")});
    ASSERT_TRUE(frozenScreenShown(*region));
    ASSERT_TRUE(drag(from, to));
    ASSERT_EQ(finished(*region), 0) << region->readAllStandardError().toStdString();
    QImage written(path(QStringLiteral("region.png")), "png");
    EXPECT_EQ(firstDifference(written, pattern.copy(dragged)), "");

    // Another screen, the same region, with no frozen screen.
    const QImage later = testing_support::knownPattern(screen, 9);
    ASSERT_TRUE(platform::setDesktopBackground(later));
    const std::unique_ptr<QProcess> again =
        start({QStringLiteral("--last-region"), QStringLiteral("again.bmp")});
    ASSERT_EQ(finished(*again), 0) << again->readAllStandardError().toStdString();
    EXPECT_EQ(
        firstDifference(QImage(path(QStringLiteral("again.bmp")), "bmp"), later.copy(dragged)), "");
}

// Two RandR monitors (left, and right the primary) at different Qt scales: the frozen screen
// shows every screen pixel as it was, and a drag gives the pixels under it, on either
// monitor and across both. Where the primary is the monitor at 2, Qt's pointer positions
// over it come in its whole units (every other device pixel): only the other monitor is
// exact to the pixel there.
TEST_F(RegionCommandLineTest, MonitorsAtTheirOwnQtScalesGiveThePixelsUnderTheDrag) {
    if (qEnvironmentVariable("MORROWICK_TEST_MONITORS") != QLatin1String("primary-right"))
        GTEST_SKIP() << "needs the display of two monitors side by side, the right one primary";
    const int half = screen.width() / 2;
    struct Drag {
        const char* factors;
        const char* where;
        QPoint from;
        QPoint to;
    };
    const Drag drags[] = {
        {"left=2;right=1", "left monitor", {201, 301}, {402, 453}},
        {"left=2;right=1", "right monitor", {half + 139, 77}, {half + 340, 228}},
        {"left=2;right=1", "across the border", {half - 101, 500}, {half + 99, 651}},
        {"left=1;right=2", "left monitor", {201, 301}, {402, 453}},
    };
    for (const Drag& drag : drags) {
        SCOPED_TRACE(std::string(drag.factors) + ", " + drag.where);
        const QRect dragged(drag.from,
                            QSize(drag.to.x() - drag.from.x(), drag.to.y() - drag.from.y()));
        const std::unique_ptr<QProcess> region =
            start({QStringLiteral("--rectangle"), QStringLiteral("region.png")}, drag.factors);
        ASSERT_TRUE(frozenScreenShown(*region));
        const auto grabber = platform::makeScreenGrabber();
        EXPECT_EQ(firstDifference(capture::Capture(*grabber).GrabDesktopImage().image(), pattern),
                  "")
            << "the frozen screen";
        ASSERT_TRUE(this->drag(drag.from, drag.to));
        ASSERT_EQ(finished(*region), 0) << region->readAllStandardError().toStdString();
        EXPECT_EQ(firstDifference(QImage(path(QStringLiteral("region.png")), "png"),
                                  pattern.copy(dragged)),
                  "");
    }
}

// A hot key pressed twice: the second copy freezes nothing and says why, the first goes on;
// a copy that was killed on its frozen screen does not keep the next one from choosing.
TEST_F(RegionCommandLineTest, OneRegionIsChosenOnADisplayAtATime) {
    const std::unique_ptr<QProcess> first =
        start({QStringLiteral("--rectangle"), QStringLiteral("first.png")});
    ASSERT_TRUE(frozenScreenShown(*first));
    const std::unique_ptr<QProcess> second =
        start({QStringLiteral("--rectangle"), QStringLiteral("second.png")});
    EXPECT_EQ(finished(*second), 1);
    EXPECT_TRUE(
        QString::fromLocal8Bit(second->readAllStandardError()).contains(QLatin1String("already")));
    ASSERT_TRUE(drag({30, 40}, {90, 75}));
    ASSERT_EQ(finished(*first), 0) << first->readAllStandardError().toStdString();
    EXPECT_EQ(firstDifference(QImage(path(QStringLiteral("first.png")), "png"),
                              pattern.copy(30, 40, 60, 35)),
              "");
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("second.png"))));

    const std::unique_ptr<QProcess> killed =
        start({QStringLiteral("--rectangle"), QStringLiteral("killed.png")});
    ASSERT_TRUE(frozenScreenShown(*killed));
    killed->kill();
    ASSERT_TRUE(killed->waitForFinished(10000));
    const std::unique_ptr<QProcess> after =
        start({QStringLiteral("--rectangle"), QStringLiteral("after.png")});
    ASSERT_TRUE(frozenScreenShown(*after)) << after->readAllStandardError().toStdString();
    ASSERT_TRUE(drag({5, 6}, {25, 16}));
    ASSERT_EQ(finished(*after), 0) << after->readAllStandardError().toStdString();
}

TEST_F(RegionCommandLineTest, ARegionOnTheClipboardIsPasteableAfterTheProgramEnds) {
    const std::unique_ptr<QProcess> region =
        start({QStringLiteral("--rectangle"), QStringLiteral("--clipboard")});
    ASSERT_TRUE(frozenScreenShown(*region));
    ASSERT_TRUE(drag({10, 20}, {60, 45}));
    ASSERT_EQ(finished(*region), 0) << region->readAllStandardError().toStdString();
    const testing_support::ProgramResult pasted = testing_support::runProgram(
        QStringLiteral("xclip"),
        {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o"),
         QStringLiteral("-t"), QStringLiteral("image/png")});
    ASSERT_EQ(pasted.exitCode, 0);
    EXPECT_EQ(firstDifference(QImage::fromData(pasted.output, "png"), pattern.copy(10, 20, 50, 25)),
              "");
}

TEST_F(RegionCommandLineTest, EscapeOrAClickWithoutADragCancelsWithStatusOne) {
    const struct {
        const char* how;
        QStringList input;
    } cases[] = {
        {"Escape", {QStringLiteral("key"), QStringLiteral("Escape")}},
        {"a click",
         {QStringLiteral("mousemove"), QStringLiteral("200"), QStringLiteral("200"),
          QStringLiteral("click"), QStringLiteral("1")}},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.how);
        const std::unique_ptr<QProcess> region =
            start({QStringLiteral("--rectangle"), QStringLiteral("none.png")});
        ASSERT_TRUE(frozenScreenShown(*region));
        ASSERT_TRUE(xdotool(entry.input));
        EXPECT_EQ(finished(*region), 1);
        EXPECT_TRUE(QString::fromLocal8Bit(region->readAllStandardError()).contains("cancelled"));
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("none.png"))));
    }
    // Nothing was selected, so there is no region to repeat.
    const std::unique_ptr<QProcess> again =
        start({QStringLiteral("--last-region"), QStringLiteral("again.png")});
    EXPECT_EQ(finished(*again), 1);
    EXPECT_TRUE(QString::fromLocal8Bit(again->readAllStandardError()).contains("no region"));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("again.png"))));
}

// Where an X window stands on the screen as xwininfo tells it, with its border or without.
QRect placeOf(const QString& window, bool withBorder) {
    const QString info = QString::fromLocal8Bit(
        testing_support::runProgram(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window})
            .output);
    const auto number = [&info](const char* label) {
        return QRegularExpression(QStringLiteral("%1:\\s+(-?\\d+)").arg(QLatin1String(label)))
            .match(info)
            .captured(1)
            .toInt();
    };
    // Its upper-left corner is the border's outer one already.
    const int border = withBorder ? number("Border width") : 0;
    return QRect(number("Absolute upper-left X"), number("Absolute upper-left Y"),
                 number("Width") + 2 * border, number("Height") + 2 * border);
}

// An X window's frame as xwininfo tells it: its ancestor right below the root, with the
// border outside its size.
QRect frameOf(const QString& client) {
    QString window = client;
    for (int depth = 0; depth < 16; ++depth) {
        const testing_support::ProgramResult tree = testing_support::runProgram(
            QStringLiteral("xwininfo"),
            {QStringLiteral("-children"), QStringLiteral("-id"), window});
        const QRegularExpressionMatch root =
            QRegularExpression(QStringLiteral("Root window id: (0x[0-9a-f]+)"))
                .match(QString::fromLocal8Bit(tree.output));
        const QRegularExpressionMatch parent =
            QRegularExpression(QStringLiteral("Parent window id: (0x[0-9a-f]+)"))
                .match(QString::fromLocal8Bit(tree.output));
        if (!root.hasMatch() || !parent.hasMatch()) return {};
        if (parent.captured(1) == root.captured(1)) break;
        window = parent.captured(1);
    }
    return placeOf(window, true);
}

TEST_F(RegionCommandLineTest, TheActiveWindowComesWithTheFrameItsManagerDraws) {
    if (qEnvironmentVariableIsEmpty("MORROWICK_TEST_WINDOW_MANAGER")) {
        // No manager names an active window: the command says so and writes nothing.
        const std::unique_ptr<QProcess> window =
            start({QStringLiteral("--window"), QStringLiteral("window.png")});
        EXPECT_EQ(finished(*window), 1);
        EXPECT_TRUE(
            QString::fromLocal8Bit(window->readAllStandardError()).contains("active window"));
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("window.png"))));
        return;
    }
    QLabel known;
    known.setPixmap(QPixmap::fromImage(testing_support::knownPattern({320, 200}, 11)));
    known.setWindowTitle(QStringLiteral("known window"));
    known.move(150, 120);
    known.show();
    const QString client = QString::number(known.winId());
    ASSERT_TRUE(xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), client}));
    ASSERT_TRUE(testing_support::waitFor([&] {
        return testing_support::runProgram(QStringLiteral("xdotool"),
                                           {QStringLiteral("getactivewindow")})
                   .output.trimmed() == client.toLatin1();
    }));
    QCoreApplication::processEvents();
    const QRect frame = frameOf(client);
    ASSERT_FALSE(frame.isEmpty());

    const std::unique_ptr<QProcess> window =
        start({QStringLiteral("--window"), QStringLiteral("window.png")});
    ASSERT_EQ(finished(*window), 0) << window->readAllStandardError().toStdString();
    const QImage written(path(QStringLiteral("window.png")), "png");
    ASSERT_EQ(written.size(), frame.size());
    // The window's own pixels stand inside the frame where the manager put them.
    const QPoint inside = placeOf(client, false).topLeft() - frame.topLeft();
    EXPECT_EQ(firstDifference(written.copy(QRect(inside, QSize(320, 200))),
                              testing_support::knownPattern({320, 200}, 11)),
              "");
}

}  // namespace
