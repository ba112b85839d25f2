// Memory of the program holding a full-screen capture in its view. Run as
// `MemoryProbe N`: shows the main window, runs the Capture Full Screen command N times
// (0 leaves the view empty) and prints what the process holds as one JSON object.
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cstdio>

#include "support/BenchApplication.h"
#include "support/BenchScene.h"
#include "support/ProcessMemory.h"

namespace {
constexpr int kWarmUpCaptures = 5;
}

int main(int argc, char** argv) {
    bench::BenchApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    bool valid = arguments.size() == 2;
    const int captures = valid ? arguments[1].toInt(&valid) : 0;
    if (!valid || captures < 0) {
        std::fputs("usage: MemoryProbe CAPTURES\n", stderr);
        return 2;
    }

    bench::BenchScene scene;
    bench::ProcessMemory afterWarmUp = bench::sampleProcessMemory();
    qint64 heldPeak = afterWarmUp.held();
    for (int capture = 1; capture <= captures; ++capture) {
        scene.window().mnuFullScreen_Click();
        bench::BenchScene::paint();
        const bench::ProcessMemory now = bench::sampleProcessMemory();
        // The first few captures settle one-off allocations (the window's backing store
        // once the bars appear); growth counts from the end of that warm-up.
        if (capture == std::min(captures, kWarmUpCaptures)) afterWarmUp = now;
        heldPeak = std::max(heldPeak, now.held());
    }
    const bench::ProcessMemory last = bench::sampleProcessMemory();

    const QJsonObject result{
        {QStringLiteral("captures"), captures},
        {QStringLiteral("pictureBytes"), qint64(scene.pictureBytes())},
        {QStringLiteral("heldAfterWarmUp"), afterWarmUp.held()},
        {QStringLiteral("heldAfterLast"), last.held()},
        {QStringLiteral("heldPeak"), std::max(heldPeak, last.held())},
        {QStringLiteral("sharedSegmentsAfterLast"), last.sharedSegments},
        {QStringLiteral("residentPeak"), last.residentPeak},
    };
    std::puts(QJsonDocument(result).toJson(QJsonDocument::Compact).constData());
    return 0;
}
