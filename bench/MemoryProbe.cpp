// Memory the program holds, printed as one JSON object. Run as
//   MemoryProbe N          shows the main window and runs the Capture Full Screen command
//                          N times (0 leaves the view empty);
//   MemoryProbe overlay    runs the Capture Rectangular Area command and measures while
//                          its overlay is on the screen, against the empty view before;
//   MemoryProbe cycles N   runs N cycles of capture, rectangle, crop, copy and save.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <optional>

#include "capture/frmCaptureRectangle.h"
#include "platform/toolkit/ModalSeam.h"
#include "platform/toolkit/PictureSurface.h"
#include "support/BenchApplication.h"
#include "support/BenchScene.h"
#include "support/ProcessMemory.h"

namespace {

constexpr int kWarmUpCaptures = 5;

void print(const QJsonObject& result) {
    std::puts(QJsonDocument(result).toJson(QJsonDocument::Compact).constData());
}

QJsonObject captures(bench::BenchScene& scene, int count) {
    bench::ProcessMemory afterWarmUp = bench::sampleProcessMemory();
    qint64 heldPeak = afterWarmUp.held();
    for (int capture = 1; capture <= count; ++capture) {
        scene.window().mnuFullScreen_Click();
        bench::BenchScene::paint();
        const bench::ProcessMemory now = bench::sampleProcessMemory();
        // The first few captures settle one-off allocations (the window's backing store
        // once the bars appear); growth counts from the end of that warm-up.
        if (capture == std::min(count, kWarmUpCaptures)) afterWarmUp = now;
        heldPeak = std::max(heldPeak, now.held());
    }
    const bench::ProcessMemory last = bench::sampleProcessMemory();
    return {
        {QStringLiteral("captures"), count},
        {QStringLiteral("pictureBytes"), qint64(scene.pictureBytes())},
        {QStringLiteral("heldAfterWarmUp"), afterWarmUp.held()},
        {QStringLiteral("heldAfterLast"), last.held()},
        {QStringLiteral("heldPeak"), std::max(heldPeak, last.held())},
        {QStringLiteral("sharedSegmentsAfterLast"), last.sharedSegments},
        {QStringLiteral("residentPeak"), last.residentPeak},
    };
}

capture::frmCaptureRectangle* shownOverlay() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* overlay = qobject_cast<capture::frmCaptureRectangle*>(window);
            overlay && overlay->isVisible())
            return overlay;
    return nullptr;
}

// The rectangle command up to its overlay on the screen; nullptr when none appeared.
capture::frmCaptureRectangle* rectangleOverlay(bench::BenchScene& scene) {
    scene.window().mnuRectangle_Click();
    capture::frmCaptureRectangle* overlay = shownOverlay();
    if (overlay) scene.waitUntilOnScreen(*overlay);
    return overlay;
}

QJsonObject overlay(bench::BenchScene& scene) {
    // The first capture's memory, readied at start-up, belongs to the empty view.
    scene.grabScreen();
    const bench::ProcessMemory empty = bench::sampleProcessMemory();
    if (!rectangleOverlay(scene)) return {};
    const bench::ProcessMemory shown = bench::sampleProcessMemory();
    return {
        {QStringLiteral("pictureBytes"), qint64(scene.pictureBytes())},
        {QStringLiteral("heldEmpty"), empty.held()},
        {QStringLiteral("heldWithOverlay"), shown.held()},
        {QStringLiteral("sharedSegmentsEmpty"), empty.sharedSegments},
        {QStringLiteral("sharedSegmentsWithOverlay"), shown.sharedSegments},
    };
}

// One pass of a user's round: a full-screen capture, a rectangle out of the screen, a
// crop of that, Copy, and Save As under a new name (the old file goes).
bool cycle(bench::BenchScene& scene, const QDir& folder, int number) {
    app::frmScreenCapture& window = scene.window();
    window.mnuFullScreen_Click();
    bench::BenchScene::paint();

    capture::frmCaptureRectangle* overlay = rectangleOverlay(scene);
    if (!overlay) return false;
    const QSize screen = scene.screenSize();
    bench::BenchScene::drag(overlay->Picture1->container(),
                            {screen.width() / 8, screen.height() / 8},
                            {screen.width() * 7 / 8, screen.height() * 7 / 8});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    scene.waitUntilOnScreen(window);

    window.mnuCrop_Click();
    const QSize selected = window.Picture2->Picture().image().size();
    bench::BenchScene::drag(window.Picture2->container(),
                            {selected.width() / 4, selected.height() / 4},
                            {selected.width() * 3 / 4, selected.height() * 3 / 4});
    bench::BenchScene::paint();
    if (window.Picture2->Picture().image().size() != selected / 2) return false;

    window.mnuCopy_Click();

    QFile::remove(folder.filePath(QStringLiteral("cycle-%1.bmp").arg(number - 1)));
    const QString target = folder.filePath(QStringLiteral("cycle-%1.bmp").arg(number));
    platform::ModalSeam::scriptDialogs([&target](QDialog& dialog) {
        auto& files = dynamic_cast<QFileDialog&>(dialog);
        files.selectFile(target);
        static_cast<QDialog&>(files).accept();
    });
    window.mnuSave_Click();
    bench::BenchScene::paint();
    return QFile::exists(target);
}

QJsonObject cycles(bench::BenchScene& scene, int count) {
    QTemporaryDir folder;
    if (!folder.isValid()) return {};
    const QDir saved(folder.path());
    bench::ProcessMemory afterWarmUp = bench::sampleProcessMemory();
    qint64 heapAfterWarmUp = bench::heapInUse();
    qint64 heldPeak = afterWarmUp.held();
    for (int number = 1; number <= count; ++number) {
        if (!cycle(scene, saved, number)) return {};
        const bench::ProcessMemory now = bench::sampleProcessMemory();
        if (number == std::min(count, kWarmUpCaptures)) {
            afterWarmUp = now;
            heapAfterWarmUp = bench::heapInUse();
        }
        heldPeak = std::max(heldPeak, now.held());
    }
    const bench::ProcessMemory last = bench::sampleProcessMemory();
    const qint64 heapAfterLast = bench::heapInUse();
    // What stays once the allocator has given its free pages back tells a kept buffer
    // from pages the allocator keeps for the next picture.
    bench::releaseFreeHeap();
    const bench::ProcessMemory trimmed = bench::sampleProcessMemory();
    return {
        {QStringLiteral("heapInUseAfterWarmUp"), heapAfterWarmUp},
        {QStringLiteral("heapInUseAfterLast"), heapAfterLast},
        {QStringLiteral("residentOwnAfterTrim"), trimmed.residentOwn},
        {QStringLiteral("cycles"), count},
        {QStringLiteral("pictureBytes"), qint64(scene.pictureBytes())},
        {QStringLiteral("heldAfterWarmUp"), afterWarmUp.held()},
        {QStringLiteral("heldAfterLast"), last.held()},
        {QStringLiteral("heldPeak"), heldPeak},
        {QStringLiteral("residentOwnAfterWarmUp"), afterWarmUp.residentOwn},
        {QStringLiteral("residentOwnAfterLast"), last.residentOwn},
        {QStringLiteral("sharedSegmentsAfterWarmUp"), afterWarmUp.sharedSegments},
        {QStringLiteral("sharedSegmentsAfterLast"), last.sharedSegments},
    };
}

std::optional<int> count(const QString& text) {
    bool valid = false;
    const int value = text.toInt(&valid);
    return valid && value >= 0 ? std::optional(value) : std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    bench::BenchApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QString mode = arguments.value(1);
    const std::optional<int> captureCount = arguments.size() == 2 ? count(mode) : std::nullopt;
    const std::optional<int> cycleCount = arguments.size() == 3 && mode == QLatin1String("cycles")
                                              ? count(arguments[2])
                                              : std::nullopt;
    const bool overlayMode = arguments.size() == 2 && mode == QLatin1String("overlay");
    if (!captureCount && !cycleCount && !overlayMode) {
        std::fputs("usage: MemoryProbe CAPTURES | MemoryProbe overlay | MemoryProbe cycles N\n",
                   stderr);
        return 2;
    }

    bench::BenchScene scene;
    platform::ModalSeam::scriptMessageBoxes([](const platform::ModalSeam::ShownMessage&) {});
    const QJsonObject result = captureCount ? captures(scene, *captureCount)
                               : cycleCount ? cycles(scene, *cycleCount)
                                            : overlay(scene);
    if (result.isEmpty()) {
        std::fputs("a step of the run did not complete\n", stderr);
        return 1;
    }
    print(result);
    return 0;
}
