// The command line's captures on a sway desktop whose outputs have scales of their own
// (started with start_wayland_session's --layout; skipped otherwise): a HiDPI panel at 2,
// 1.5 or 1.25 beside or above a monitor at 1. Every output shows a pattern whose pixels
// code the output and the place, so a wrong pixel says where it came from; what each output
// shows is taken from the output itself (grim -o), one pixel per device pixel.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "platform/toolkit/OutputWindows.h"
#include "support/CaptureTestSupport.h"
#include "support/ExternalProgram.h"
#include "support/TestEnvironment.h"
#include "wayland/VirtualPointer.h"

using testing_support::runProgram;
using testing_support::waitFor;

namespace {

// Red and green: the place's low bits; blue: the output (top bit) and the place's high bits.
// Unique within outputs of up to 4096 x 2048 pixels.
QImage codedPattern(QSize size, int output) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] =
                qRgb(x & 0xff, y & 0xff, (output & 1) << 7 | ((x >> 8) & 15) << 3 | ((y >> 8) & 7));
    }
    return image;
}

// A frameless window showing the output's pattern one pixel per pixel of its buffer, at
// whatever scale Qt gives the window: Qt 6.4 may keep the scale of another output a while.
class CodedPatternWindow : public QWidget {
public:
    CodedPatternWindow(QScreen* screen, int output) : m_output(output) {
        setWindowFlag(Qt::FramelessWindowHint);
        setScreen(screen);
    }
    QImage pattern() const { return codedPattern(size() * devicePixelRatioF(), m_output); }

protected:
    void paintEvent(QPaintEvent*) override {
        if (m_pattern.size() != size() * devicePixelRatioF()) m_pattern = pattern();
        QPainter painter(this);
        painter.scale(1 / devicePixelRatioF(), 1 / devicePixelRatioF());
        painter.drawImage(0, 0, m_pattern);
    }

private:
    int m_output;
    QImage m_pattern;
};

QString hex(QRgb colour) {
    return QStringLiteral("#%1").arg(colour & 0xffffff, 6, 16, QLatin1Char('0'));
}

struct Output {
    QString name;
    QSize mode;     // device pixels
    double scale;   // sway's own, fractions too
    QRect logical;  // as sway lays it out
    QScreen* screen = nullptr;
    QImage reference;  // what the output shows, pixel for pixel (grim -o)

    bool wholeScale() const { return scale == std::floor(scale); }
    QPoint device(QPoint logicalPoint) const {
        const QPointF inside = QPointF(logicalPoint - logical.topLeft()) * scale;
        return {static_cast<int>(std::lround(inside.x())),
                static_cast<int>(std::lround(inside.y()))};
    }
};

// A pixel of the pattern: the output and place it codes. At fractional scales the output
// shows the pattern resampled, so this only hints there.
QString described(QRgb colour, const std::vector<Output>& outputs) {
    const int blue = qBlue(colour);
    const int output = blue >> 7;
    return QStringLiteral("%1 (%2's pattern pixel %3,%4)")
        .arg(hex(colour), outputs[static_cast<size_t>(output) % outputs.size()].name)
        .arg(((blue >> 3) & 15) << 8 | qRed(colour))
        .arg((blue & 7) << 8 | qGreen(colour));
}

// "" when `actual` has the colours of `expected` wherever that is opaque (clear: any pixel
// will do), else the first wrong pixel and what it should be, named by output and place.
std::string firstWrongPixel(const QImage& actual, const QImage& expected,
                            const std::vector<Output>& outputs) {
    return capture_testing::firstDifference(
        actual, expected, [&](QRgb colour) { return described(colour, outputs); }, true);
}

// Mean absolute difference a channel, 0 to 255; 255 for pictures of different sizes.
double meanDifference(const QImage& actual, const QImage& expected) {
    if (actual.size() != expected.size() || actual.isNull()) return 255;
    const QImage a = actual.convertToFormat(QImage::Format_RGB32);
    const QImage e = expected.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rowE = reinterpret_cast<const QRgb*>(e.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            sum += std::abs(qRed(rowA[x]) - qRed(rowE[x])) +
                   std::abs(qGreen(rowA[x]) - qGreen(rowE[x])) +
                   std::abs(qBlue(rowA[x]) - qBlue(rowE[x]));
    }
    return sum / (3.0 * a.width() * a.height());
}

// Each device pixel as a block of factor x factor.
QImage replicated(const QImage& picture, int factor) {
    const QImage from = picture.convertToFormat(QImage::Format_RGB32);
    QImage to(from.size() * factor, QImage::Format_RGB32);
    for (int y = 0; y < to.height(); ++y) {
        const auto* source = reinterpret_cast<const QRgb*>(from.constScanLine(y / factor));
        auto* row = reinterpret_cast<QRgb*>(to.scanLine(y));
        for (int x = 0; x < to.width(); ++x) row[x] = source[x / factor];
    }
    return to;
}

QImage grimOutput(const QString& name) {
    const auto grabbed =
        runProgram(QStringLiteral("grim"), {QStringLiteral("-o"), name, QStringLiteral("-t"),
                                            QStringLiteral("ppm"), QStringLiteral("-")});
    return grabbed.exitCode == 0 ? QImage::fromData(grabbed.output, "ppm") : QImage();
}

// Where sway shows windows of the process, in logical pixels.
QList<QRect> windowsShownBy(qint64 pid) {
    const auto tree =
        runProgram(QStringLiteral("swaymsg"),
                   {QStringLiteral("-r"), QStringLiteral("-t"), QStringLiteral("get_tree")});
    QList<QRect> shown;
    const std::function<void(const QJsonObject&)> find = [&](const QJsonObject& node) {
        if (node[QLatin1String("pid")].toInteger() == pid &&
            node[QLatin1String("visible")].toBool()) {
            const QJsonObject rect = node[QLatin1String("rect")].toObject();
            shown.append(QRect(rect[QLatin1String("x")].toInt(), rect[QLatin1String("y")].toInt(),
                               rect[QLatin1String("width")].toInt(),
                               rect[QLatin1String("height")].toInt()));
        }
        for (const char* children : {"nodes", "floating_nodes"})
            for (const QJsonValue child : node[QLatin1String(children)].toArray())
                find(child.toObject());
    };
    find(QJsonDocument::fromJson(tree.output).object());
    return shown;
}

// Whether most of a picture is the desktop's own colour, which sway shows where no window is.
bool mostlyDesktop(const QImage& shown) {
    const QRgb desktop =
        QColor::fromString(qEnvironmentVariable("MORROWICK_TEST_DESKTOP").section(' ', 1)).rgb();
    const QImage picture = shown.convertToFormat(QImage::Format_RGB32);
    qint64 count = 0;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            count += (row[x] & 0xffffff) == (desktop & 0xffffff);
    }
    return shown.isNull() || count * 2 > qint64(picture.width()) * picture.height();
}

class MixedScaleOnWaylandTest : public testing::Test {
protected:
    void SetUp() override {
        const QStringList layout = qEnvironmentVariable("MORROWICK_TEST_LAYOUT")
                                       .split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (qEnvironmentVariable("XDG_CURRENT_DESKTOP") != QLatin1String("sway") ||
            layout.isEmpty())
            GTEST_SKIP() << "for sway sessions laid out output by output (--layout)";
        // The pattern windows are Wayland ones, full screen on each output at its scale; the
        // full-screen case runs the program under XWayland from the native run.
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            GTEST_SKIP() << "the pattern windows are native Wayland ones";
        // Set first: a seat setting made later takes the seat's devices off it.
        ASSERT_EQ(runProgram(QStringLiteral("swaymsg"),
                             {QStringLiteral("seat"), QStringLiteral("-"),
                              QStringLiteral("hide_cursor"), QStringLiteral("100")})
                      .exitCode,
                  0);
        pointer = VirtualPointer::create();
        ASSERT_TRUE(pointer) << "sway offers no virtual pointer";
        ASSERT_NO_FATAL_FAILURE(readLayout(layout));
        ASSERT_NO_FATAL_FAILURE(showPatterns());
    }

    // The outputs as sway took them, checked against the layout asked for: sway cuts
    // logical sizes to whole pixels, so those are read, not worked out.
    void readLayout(const QStringList& layout) {
        const auto answer =
            runProgram(QStringLiteral("swaymsg"),
                       {QStringLiteral("-r"), QStringLiteral("-t"), QStringLiteral("get_outputs")});
        ASSERT_EQ(answer.exitCode, 0);
        const QJsonArray swayOutputs = QJsonDocument::fromJson(answer.output).array();
        static const QRegularExpression entry(
            QStringLiteral("^(\\d+)x(\\d+)@([0-9.]+)\\+(\\d+)\\+(\\d+)$"));
        for (qsizetype index = 0; index < layout.size(); ++index) {
            const QRegularExpressionMatch asked = entry.match(layout[index]);
            ASSERT_TRUE(asked.hasMatch()) << layout[index].toStdString();
            Output output{QStringLiteral("HEADLESS-%1").arg(index + 1),
                          QSize(asked.captured(1).toInt(), asked.captured(2).toInt()),
                          asked.captured(3).toDouble(),
                          {},
                          nullptr,
                          {}};
            for (const QJsonValue value : swayOutputs) {
                const QJsonObject shown = value.toObject();
                if (shown[QLatin1String("name")].toString() != output.name) continue;
                const QJsonObject rect = shown[QLatin1String("rect")].toObject();
                const QJsonObject mode = shown[QLatin1String("current_mode")].toObject();
                output.logical = QRect(
                    rect[QLatin1String("x")].toInt(), rect[QLatin1String("y")].toInt(),
                    rect[QLatin1String("width")].toInt(), rect[QLatin1String("height")].toInt());
                EXPECT_EQ(QSize(mode[QLatin1String("width")].toInt(),
                                mode[QLatin1String("height")].toInt()),
                          output.mode)
                    << output.name.toStdString();
                EXPECT_EQ(shown[QLatin1String("scale")].toDouble(), output.scale)
                    << output.name.toStdString();
            }
            ASSERT_EQ(output.logical.topLeft(),
                      QPoint(asked.captured(4).toInt(), asked.captured(5).toInt()))
                << output.name.toStdString() << " is not where the layout put it";
            outputs.push_back(output);
            box |= output.logical;
        }
        topScale = 0;
        for (const Output& output : outputs) topScale = std::max(topScale, output.scale);
        ASSERT_TRUE(waitFor([&] { return QGuiApplication::screens().size() == layout.size(); }))
            << "Qt sees " << QGuiApplication::screens().size() << " of " << layout.size()
            << " outputs";
        for (Output& output : outputs) {
            for (QScreen* screen : QGuiApplication::screens())
                if (screen->name() == output.name) output.screen = screen;
            ASSERT_TRUE(output.screen) << "Qt has no screen " << output.name.toStdString();
            ASSERT_EQ(output.screen->geometry(), output.logical) << output.name.toStdString();
        }
    }

    // A pattern window full screen on every output, then each output's own pixels as the
    // references.
    void showPatterns() {
        for (size_t index = 0; index < outputs.size(); ++index) {
            Output& output = outputs[index];
            auto& shown = patternWindows.emplace_back(
                std::make_unique<CodedPatternWindow>(output.screen, static_cast<int>(index)));
            showPatternOn(output, *shown);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(shown.get()));
            // Qt 6.4 draws at whole scales only: at 1.5 into a buffer of twice the logical
            // size, which sway then shrinks; there the output shows the pattern nearly.
            QImage seen;
            ASSERT_TRUE(waitFor(
                [&] {
                    // Drawn again at the scale Qt has settled on since.
                    shown->update();
                    seen = shown->pattern();
                    output.reference = grimOutput(output.name);
                    return seen.size() == output.mode
                               ? firstWrongPixel(output.reference, seen, outputs).empty()
                               : meanDifference(output.reference,
                                                seen.scaled(output.mode, Qt::IgnoreAspectRatio,
                                                            Qt::SmoothTransformation)) < 8;
                },
                std::chrono::seconds(20)))
                << output.name.toStdString() << " does not show its pattern: "
                << firstWrongPixel(output.reference, seen, outputs);
        }
        // What the outputs show now, once every window is up.
        for (Output& output : outputs) {
            output.reference = grimOutput(output.name);
            ASSERT_EQ(output.reference.size(), output.mode)
                << "grim does not give " << output.name.toStdString() << " pixel for pixel";
        }
    }

    // Full screen from the start, on its output before sway maps it there.
    static void showPatternOn(const Output& output, CodedPatternWindow& shown) {
        shown.resize(output.logical.size());
        shown.setWindowState(Qt::WindowFullScreen);
        shown.show();
        platform::keepFullScreenOn(shown, *output.screen);
    }

    // Each output shows its reference again (after a program's windows went).
    bool outputsShowReferences() {
        for (const Output& output : outputs)
            if (grimOutput(output.name) != output.reference) return false;
        return true;
    }

    // Takes each output's picture as its reference again where two in a row agree and show
    // the pattern rather than the desktop.
    bool referencesRetaken() {
        std::vector<QImage> now;
        for (const Output& output : outputs) {
            QImage first = grimOutput(output.name);
            if (mostlyDesktop(first) || first != grimOutput(output.name)) return false;
            now.push_back(std::move(first));
        }
        for (size_t index = 0; index < outputs.size(); ++index)
            outputs[index].reference = std::move(now[index]);
        return true;
    }

    std::unique_ptr<QProcess> start(const QStringList& arguments,
                                    const QString& platform = QGuiApplication::platformName()) {
        auto process = std::make_unique<QProcess>();
        process->setProgram(QStringLiteral(MORROWICK_EXECUTABLE));
        process->setArguments(arguments);
        process->setWorkingDirectory(folder.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome.path());
        environment.remove(QStringLiteral("MORROWICK_GRAB"));
#if defined(__SANITIZE_ADDRESS__)
        // Mesa's software driver keeps 128 bytes at exit and is unloaded before the leak
        // check, which then cannot name it.
        environment.insert(
            QStringLiteral("ASAN_OPTIONS"),
            environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
#endif
        process->setProcessEnvironment(environment);
        process->start();
        return process;
    }

    // The region command with its frozen screen up on every output.
    std::unique_ptr<QProcess> startRegion(const QString& file) {
        // A window hidden and shown again may not come back on its output at a fractional
        // scale: a new one does.
        for (size_t index = 0; index < outputs.size(); ++index) {
            if (patternWindows[index]->isVisible()) continue;
            patternWindows[index] = std::make_unique<CodedPatternWindow>(outputs[index].screen,
                                                                         static_cast<int>(index));
            showPatternOn(outputs[index], *patternWindows[index]);
        }
        // A window shown again at a fractional scale may draw at another ratio than before
        // (Qt 6.4 keeps a buffer scale a while): what the outputs show now, once it holds
        // still, is what the frozen screen must show.
        EXPECT_TRUE(waitFor([&] { return outputsShowReferences() || referencesRetaken(); },
                            std::chrono::seconds(20)))
            << "the pattern is not back on the outputs";
        auto region = start({QStringLiteral("--rectangle"), file});
        // sway lists a window as shown before it is on its output, and the window still has
        // to draw there.
        EXPECT_TRUE(waitFor(
            [&] {
                const QList<QRect> shown = windowsShownBy(region->processId());
                return std::all_of(outputs.begin(), outputs.end(), [&](const Output& output) {
                    return shown.contains(output.logical);
                });
            },
            std::chrono::seconds(20)))
            << "the frozen screen does not cover every output";
        // Only the frozen screen stays: what the outputs show is its, and it takes the pointer.
        for (auto& shown : patternWindows) shown->hide();
        EXPECT_TRUE(waitFor(
            [&] {
                return std::none_of(outputs.begin(), outputs.end(), [&](const Output& output) {
                    return mostlyDesktop(grimOutput(output.name));
                });
            },
            std::chrono::seconds(20)))
            << "the frozen screen is not drawn on every output";
        return region;
    }

    // sway maps the virtual pointer's range onto the box around the outputs, in logical
    // pixels.
    bool pointAt(QPoint logicalPoint) {
        return pointer->moveTo(logicalPoint - box.topLeft(), box.size());
    }
    bool drag(QPoint from, QPoint to) {
        return pointAt(from) && pointer->press() && pointAt((from + to) / 2) && pointAt(to) &&
               pointer->release();
    }

    static int finished(QProcess& process) {
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
            return -1;
        return process.exitCode();
    }

    QString path(const QString& name) const { return QDir(folder.path()).filePath(name); }

    // The whole desktop as one picture: every output at its logical place at the highest
    // scale; an output at that scale pixel for pixel, one at a whole fraction of it with its
    // pixels as blocks, black where no output is. Clear where an output is resampled by a
    // fractional factor, which no picture has exactly.
    QImage expectedDesktop() const {
        const auto atTop = [&](int logical) {
            return static_cast<int>(std::lround(logical * topScale));
        };
        QImage desktop(atTop(box.width()), atTop(box.height()), QImage::Format_ARGB32);
        desktop.fill(Qt::black);
        for (const Output& output : outputs) {
            const QPoint place(atTop(output.logical.x() - box.x()),
                               atTop(output.logical.y() - box.y()));
            const double factor = topScale / output.scale;
            const QSize size(atTop(output.logical.width()), atTop(output.logical.height()));
            QImage shown;
            if (factor == 1)
                shown = output.reference.convertToFormat(QImage::Format_ARGB32);
            else if (factor == std::floor(factor))
                shown = replicated(output.reference, static_cast<int>(factor))
                            .convertToFormat(QImage::Format_ARGB32);
            if (shown.size() != size) {
                shown = QImage(size, QImage::Format_ARGB32);
                shown.fill(Qt::transparent);
            }
            for (int y = 0; y < shown.height(); ++y)
                std::memcpy(desktop.scanLine(place.y() + y) + 4 * place.x(), shown.constScanLine(y),
                            4 * static_cast<size_t>(shown.width()));
        }
        return desktop;
    }

    std::vector<Output> outputs;
    QRect box;
    double topScale = 1;
    std::unique_ptr<VirtualPointer> pointer;
    std::vector<std::unique_ptr<CodedPatternWindow>> patternWindows;
    QTemporaryDir folder;
    QTemporaryDir configHome;
};

// The frozen screen shows each output what the output showed. Qt 6.4 draws at whole scales
// only: at 1.5 or 1.25 it draws the picture at 2 and sway shrinks it, so no pixel need be
// the output's own; near is what it can do there.
TEST_F(MixedScaleOnWaylandTest, TheFrozenScreenShowsEachOutputAsItWas) {
    const auto region = startRegion(QStringLiteral("none.png"));
    for (const Output& output : outputs) {
        SCOPED_TRACE(output.name.toStdString());
        QImage shown;
        if (output.wholeScale()) {
            EXPECT_TRUE(
                waitFor([&] { return (shown = grimOutput(output.name)) == output.reference; },
                        std::chrono::seconds(10)))
                << firstWrongPixel(shown, output.reference, outputs);
        } else {
            EXPECT_TRUE(waitFor(
                [&] {
                    return meanDifference(shown = grimOutput(output.name), output.reference) < 8;
                },
                std::chrono::seconds(10)))
                << "differs by " << meanDifference(shown, output.reference)
                << " a channel on average; " << firstWrongPixel(shown, output.reference, outputs);
        }
    }
    // A click without a drag cancels.
    ASSERT_TRUE(pointAt(outputs.front().logical.center()) && pointer->press() &&
                pointer->release());
    EXPECT_EQ(finished(*region), 1);
}

// A drag within one output gives that output's device pixels under it, the release's own
// left out: from round((P - origin) * scale) to round((Q - origin) * scale).
TEST_F(MixedScaleOnWaylandTest, ADragOnEachOutputWritesThatOutputsDevicePixels) {
    // Off the halves, where rounding could go either way.
    const auto offTies = [](int logical, double scale) {
        while (std::abs(logical * scale - std::floor(logical * scale) - 0.5) < 1e-9) ++logical;
        return logical;
    };
    for (const Output& output : outputs) {
        SCOPED_TRACE(output.name.toStdString());
        const QPoint origin = output.logical.topLeft();
        const QPoint from = origin + QPoint(offTies(101, output.scale), offTies(73, output.scale));
        const QPoint to = origin + QPoint(offTies(341, output.scale), offTies(250, output.scale));
        const QRect expected(output.device(from), output.device(to) - QPoint(1, 1));
        const auto region = startRegion(QStringLiteral("region.png"));
        ASSERT_TRUE(drag(from, to));
        ASSERT_EQ(finished(*region), 0) << region->readAllStandardError().toStdString();
        EXPECT_EQ(firstWrongPixel(QImage(path(QStringLiteral("region.png")), "png"),
                                  output.reference.copy(expected), outputs),
                  "")
            << "dragged over device pixels " << expected.x() << "," << expected.y() << " "
            << expected.width() << "x" << expected.height();
    }
}

// A drag across the border of two outputs is at the highest scale: pixel for pixel over the
// output at that scale, blocks over one at a whole fraction of it. Pressed on either side:
// the window pressed keeps the pointer.
TEST_F(MixedScaleOnWaylandTest, ADragAcrossTwoOutputsIsAtTheHighestScale) {
    if (outputs.size() < 2) GTEST_SKIP() << "one output";
    const QRect first = outputs[0].logical, second = outputs[1].logical;
    // 400 x 400 logical pixels across their shared edge, on whole device pixels at any scale.
    QRect across;
    if (first.right() + 1 == second.left() || second.right() + 1 == first.left()) {
        const int edge = std::max(first.left(), second.left());
        across = QRect(edge - 200, std::max(first.top(), second.top()) + 100, 400, 400);
    } else {
        const int edge = std::max(first.top(), second.top());
        across = QRect(std::max(first.left(), second.left()) + 100, edge - 200, 400, 400);
    }
    const QPoint end = across.bottomRight() + QPoint(1, 1);
    const bool firstHoldsStart = first.contains(across.topLeft());
    struct Case {
        const char* name;
        QPoint from, to;
    };
    const Case cases[] = {
        {"pressed on the first output", firstHoldsStart ? across.topLeft() : end,
         firstHoldsStart ? end : across.topLeft()},
        {"pressed on the second output", firstHoldsStart ? end : across.topLeft(),
         firstHoldsStart ? across.topLeft() : end},
    };
    const QImage desktop = expectedDesktop();
    const QRect expected(((across.topLeft() - box.topLeft()) * topScale), across.size() * topScale);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto region = startRegion(QStringLiteral("across.png"));
        ASSERT_TRUE(drag(c.from, c.to));
        ASSERT_EQ(finished(*region), 0) << region->readAllStandardError().toStdString();
        EXPECT_EQ(firstWrongPixel(QImage(path(QStringLiteral("across.png")), "png"),
                                  desktop.copy(expected), outputs),
                  "");
    }
}

// The whole desktop at the highest scale, as a native client and under XWayland.
TEST_F(MixedScaleOnWaylandTest, TheFullScreenIsEveryOutputAtTheHighestScale) {
    const QImage desktop = expectedDesktop();
    for (const QString& platform : {QStringLiteral("wayland"), QStringLiteral("xcb")}) {
        SCOPED_TRACE(platform.toStdString());
        const auto full =
            start({QStringLiteral("--full-screen"), QStringLiteral("full.bmp")}, platform);
        ASSERT_EQ(finished(*full), 0) << full->readAllStandardError().toStdString();
        EXPECT_EQ(
            firstWrongPixel(QImage(path(QStringLiteral("full.bmp")), "bmp"), desktop, outputs), "");
    }
}

}  // namespace
