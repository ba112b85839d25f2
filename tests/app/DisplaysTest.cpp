#include <gtest/gtest.h>

#include <QMap>
#include <QProcess>
#include <QSet>

#include "app/RunningCopies.h"
#include "support/OwnXServer.h"
#include "support/RawScreenPixels.h"
#include "support/TestEnvironment.h"

using namespace testing_support;

namespace {

struct Ending {
    bool finished = false;
    int exitCode = -1;
    QString errors;
};

Ending waitForEnd(QProcess& program) {
    Ending ending;
    ending.finished =
        waitFor([&] { return program.state() == QProcess::NotRunning; }, std::chrono::seconds(20));
    if (!ending.finished) {
        program.kill();
        program.waitForFinished(2000);
        return ending;
    }
    ending.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    ending.errors = QString::fromLocal8Bit(program.readAllStandardError());
    return ending;
}

// The outer area of the first visible window titled so on the display, empty if none
// shows up within the bound.
QRect waitForWindowOn(const QString& display, const QString& title) {
    QString pattern = title;
    pattern.replace('(', QStringLiteral("\\(")).replace(')', QStringLiteral("\\)"));
    pattern = '^' + pattern + '$';
    QRect area;
    waitFor(
        [&] {
            QProcess xdotool;
            xdotool.setProcessEnvironment(environmentOnDisplay(display));
            xdotool.start(QStringLiteral("xdotool"),
                          {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                           QStringLiteral("--name"), pattern, QStringLiteral("getwindowgeometry"),
                           QStringLiteral("--shell")});
            if (!xdotool.waitForFinished(10000)) return false;
            QMap<QString, int> values;
            for (const QByteArray& line : xdotool.readAllStandardOutput().split('\n')) {
                const QList<QByteArray> pair = line.split('=');
                if (pair.size() == 2) values[QString::fromLatin1(pair[0])] = pair[1].toInt();
            }
            area = QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
                         values.value(QStringLiteral("WIDTH")),
                         values.value(QStringLiteral("HEIGHT")));
            return !area.isEmpty();
        },
        std::chrono::seconds(20));
    return area;
}

Ending runOnDisplay(const QString& display) {
    QProcess program;
    program.setProcessEnvironment(environmentOnDisplay(display));
    program.start(programFile(), {});
    return waitForEnd(program);
}

}  // namespace

TEST(DisplaysTest, WithoutDisplaySaysWhatToDoAndEndsWithStatusOne) {
    const Ending ending = runOnDisplay({});
    ASSERT_TRUE(ending.finished);
    EXPECT_EQ(ending.exitCode, 1);
    EXPECT_TRUE(ending.errors.contains(QStringLiteral("DISPLAY is not set")))
        << ending.errors.toStdString();
    EXPECT_TRUE(ending.errors.contains(QStringLiteral("Start an X session")));
    EXPECT_EQ(ending.errors.trimmed().count('\n'), 0) << ending.errors.toStdString();
}

// A display whose server has stopped.
TEST(DisplaysTest, DeadDisplayIsNamedAndEndsWithStatusOne) {
    OwnXServer server;
    ASSERT_FALSE(server.name().isEmpty());
    server.stop();
    const Ending dead = runOnDisplay(server.name());
    ASSERT_TRUE(dead.finished);
    EXPECT_EQ(dead.exitCode, 1);
    EXPECT_TRUE(dead.errors.contains(QStringLiteral("Cannot open display ") + server.name()))
        << dead.errors.toStdString();
    EXPECT_TRUE(dead.errors.contains(QStringLiteral("set DISPLAY")));
}

// Screens of other depths than 24: the window draws where the toolkit can paint, and on a
// colormap screen, where it cannot, the program says so instead of showing an empty window.
TEST(DisplaysTest, WindowDrawsOrTheProgramSaysWhyNot) {
    const struct {
        const char* screen;
        bool draws;
    } cases[] = {{"800x600x16", true}, {"800x600x30", true}, {"800x600x8", false}};
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.screen);
        OwnXServer server(QString::fromLatin1(entry.screen));
        ASSERT_FALSE(server.name().isEmpty());
        QProcess program;
        program.setProcessEnvironment(environmentOnDisplay(server.name()));
        program.start(programFile(), {});
        if (!entry.draws) {
            const Ending ending = waitForEnd(program);
            ASSERT_TRUE(ending.finished);
            EXPECT_EQ(ending.exitCode, 1);
            // One line names the display, its kind and what to do.
            QString line;
            for (const QString& each : ending.errors.split('\n'))
                if (each.contains(QStringLiteral("8-bit PseudoColor"))) line = each;
            EXPECT_TRUE(line.contains(server.name()) && line.contains(QStringLiteral("24 bits")))
                << ending.errors.toStdString();
            continue;
        }
        const QRect window = waitForWindowOn(server.name(), QStringLiteral("Glenvarro (1)"));
        ASSERT_FALSE(window.isEmpty());
        // An undrawn window leaves the root's two-colour weave; the menu, the toolbar's
        // pictures and the view bring many colours. The first frame may still be on its way.
        RawScreenPixels raw(server.name().toLocal8Bit());
        QSet<quint32> colours;
        EXPECT_TRUE(waitFor(
            [&] {
                const QList<quint32> pixels = raw.get(window);
                colours = QSet<quint32>(pixels.begin(), pixels.end());
                return colours.size() >= 8;
            },
            std::chrono::seconds(20)))
            << colours.size() << " colours in the window";
        program.kill();
        program.waitForFinished(5000);
    }
}

// The X server ends under the running program, as when a session crashes: the program
// ends at once with status 1 and one line on what happened, without a crash or a hang,
// whatever it was doing: opening the display, setting up its window, or waiting.
TEST(DisplaysTest, ServerEndingUnderTheProgramEndsItWithStatusOne) {
    const struct {
        const char* when;
        bool windowShown;
    } cases[] = {{"while it starts", false}, {"under the shown window", true}};
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.when);
        OwnXServer server;
        ASSERT_FALSE(server.name().isEmpty());
        QProcess program;
        program.setProcessEnvironment(environmentOnDisplay(server.name()));
        program.start(programFile(), {});
        ASSERT_TRUE(program.waitForStarted(10000));
        if (entry.windowShown) {
            ASSERT_FALSE(waitForWindowOn(server.name(), QStringLiteral("Glenvarro (1)")).isEmpty());
        }

        server.kill();

        const Ending ending = waitForEnd(program);
        ASSERT_TRUE(ending.finished) << "the program still runs";
        EXPECT_EQ(ending.exitCode, 1) << ending.errors.toStdString();
        // Which line depends on the moment, and each names the display or the server.
        EXPECT_TRUE(ending.errors.contains(server.name()) ||
                    ending.errors.contains(QStringLiteral("X11 server")))
            << ending.errors.toStdString();
        if (entry.windowShown) {
            EXPECT_TRUE(ending.errors.contains(QStringLiteral("X11 connection broke")))
                << ending.errors.toStdString();
        }
    }
}
