#include <malloc.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

#include <QAction>
#include <QFileDialog>
#include <QPointer>
#include <QTemporaryDir>
#include <QThreadPool>
#include <iostream>

#include "capture/frmCaptureRectangle.h"
#include "platform/toolkit/ModalSeam.h"
#include "platform/toolkit/PictureSurface.h"
#include "support/ExternalProgram.h"
#include "support/MainWindowFixture.h"
#include "support/ProcessResources.h"
#include "support/ShownOverlay.h"
#include "support/TestEnvironment.h"

using platform::ModalSeam::ShownMessage;
using testing_support::ProcessResources;
using testing_support::shownOverlay;
using testing_support::waitFor;

namespace {

// Enough cycles for a leak of anything a cycle makes to stand out from what the first
// cycles set up once (caches, the printer list, the clipboard's owner window).
constexpr int kCycles = 80;
constexpr int kSteadyFrom = 10;

void drag(QWidget* surface, QPoint from, QPoint to) {
    QTest::mousePress(surface, Qt::LeftButton, {}, from);
    QTest::mouseMove(surface, (from + to) / 2);
    QTest::mouseMove(surface, to);
    QTest::mouseRelease(surface, Qt::LeftButton, {}, to);
}

// Objects whose deletion was posted are gone before anything is counted.
ProcessResources settledResources() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    // A clipboard picture may still be encoding on a worker thread.
    QThreadPool::globalInstance()->waitForDone();
    // Free memory the allocator keeps in the worker threads' arenas is not held by us.
    malloc_trim(0);
    return testing_support::resourcesOfThisProcess();
}

// Jobs the test printer has finished (its PDF files are named by title, so they are
// overwritten and cannot be counted).
qsizetype completedPrintJobs() {
    const auto listed = testing_support::runProgram(
        QStringLiteral("lpstat"),
        {QStringLiteral("-W"), QStringLiteral("completed"), QStringLiteral("-o")});
    return listed.exitCode == 0 ? listed.output.count('\n') : -1;
}

std::string describe(const ProcessResources& resources) {
    QString text = QStringLiteral("%1 KiB resident, %2 KiB allocated, %3 files, %4 segments;")
                       .arg(resources.residentBytes / 1024)
                       .arg(resources.heapBytes / 1024)
                       .arg(resources.openFiles)
                       .arg(resources.sharedSegments);
    for (auto it = resources.xResources.cbegin(); it != resources.xResources.cend(); ++it)
        text += QStringLiteral(" %1 %2").arg(it.key()).arg(it.value());
    return text.toStdString();
}

}  // namespace

// Every command a user runs over and over in a long session, through the window's own
// menus, with the dialogs answered: whatever a cycle takes it must give back.
class SoakTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        platform::ModalSeam::scriptMessageBoxes(
            [this](const ShownMessage& message) { messages << message.title; });
        platform::ModalSeam::scriptDialogs([this](QDialog& dialog) {
            auto& files = dynamic_cast<QFileDialog&>(dialog);
            files.selectFile(chosenFile);
            static_cast<QDialog&>(files).accept();
        });
    }
    void TearDown() override { platform::ModalSeam::reset(); }

    void rectangleCapture(QRect selection) {
        window->mnuRectangle->trigger();
        QPointer<capture::frmCaptureRectangle> overlay;
        ASSERT_TRUE(waitFor([&] { return (overlay = shownOverlay()) != nullptr; }));
        drag(overlay->Picture1->container(), selection.topLeft(),
             selection.bottomRight() + QPoint(1, 1));
        ASSERT_TRUE(waitFor([&] { return overlay.isNull() && window->isVisible(); }));
        ASSERT_EQ(window->Picture2->Picture().image().size(), selection.size());
    }

    void cycle(int number) {
        const QSize screen = QGuiApplication::primaryScreen()->virtualSize();
        window->mnuFullScreen->trigger();
        ASSERT_EQ(window->Picture2->Picture().image().size(), screen);
        window->mnuCopy->trigger();
        chosenFile = folder.filePath(QStringLiteral("soak %1.bmp").arg(number));
        window->mnuSave->trigger();

        rectangleCapture(QRect(10 + number % 7, 10, 200, 150));
        window->mnuCrop->trigger();
        drag(window->Picture2->container(), {20, 20}, {120, 90});
        ASSERT_EQ(window->Picture2->Picture().image().size(), QSize(100, 70));
        window->mnuPrint->trigger();

        window->mnuOpen->trigger();
        ASSERT_EQ(window->Picture2->Picture().image().size(), screen);
        ASSERT_TRUE(QFile::remove(chosenFile));
        ASSERT_EQ(messages, QStringList{QStringLiteral("Copy Image to Clipboard")});
        messages.clear();
    }

    QTemporaryDir folder;
    QString chosenFile;
    QStringList messages;
};

TEST_F(SoakTest, ManyCyclesOfEveryCommandHoldNoMoreThanTheFirstOnes) {
    if (qEnvironmentVariable("MORROWICK_TEST_PDF_DIR").isEmpty())
        GTEST_SKIP() << "needs the test command's CUPS server";
    const qsizetype printedBefore = completedPrintJobs();
    ASSERT_GE(printedBefore, 0);

    ProcessResources steady;
    for (int number = 1; number <= kCycles; ++number) {
        SCOPED_TRACE(testing::Message() << "cycle " << number);
        ASSERT_NO_FATAL_FAILURE(cycle(number));
        if (number == kSteadyFrom) steady = settledResources();
    }
    // What a cycle keeps stays; what is only on its way out (a transfer another client is
    // still reading, a deferred release) is given up to ten seconds to go.
    const QSize screen = QGuiApplication::primaryScreen()->virtualSize();
    const qint64 tenthOfAPicture = qint64(screen.width()) * screen.height() * 4 / 10;
    ProcessResources last = settledResources();
    for (int look = 0; look < 20 && last.heapBytes - steady.heapBytes >= tenthOfAPicture; ++look) {
        QTest::qWait(500);
        last = settledResources();
    }
    std::cout << "after cycle " << kSteadyFrom << ": " << describe(steady) << "\n"
              << "after cycle " << kCycles << ": " << describe(last) << std::endl;

    // Less than a tenth of one screen picture over all the cycles since: a picture kept
    // once a cycle would be many times that. The resident size says the same without the
    // address sanitizer, whose holding of freed memory and records of where each block
    // was allocated grow it by themselves.
    EXPECT_LT(last.heapBytes - steady.heapBytes, tenthOfAPicture);
#if defined(__SANITIZE_ADDRESS__)
    // Where the allocations were made, for a failure seen only on another machine.
    if (last.heapBytes - steady.heapBytes >= tenthOfAPicture)
        __sanitizer_print_memory_profile(90, 10);
#else
    EXPECT_LT(last.residentBytes - steady.residentBytes, tenthOfAPicture);
#endif
    EXPECT_EQ(last.openFiles, steady.openFiles);
    EXPECT_EQ(last.sharedSegments, steady.sharedSegments);
    EXPECT_FALSE(steady.xResources.isEmpty()) << "the X server's resource counts are unknown";
    EXPECT_TRUE(last.xResources == steady.xResources);

    // Every print reached the printer.
    EXPECT_TRUE(waitFor([&] { return completedPrintJobs() >= printedBefore + kCycles; },
                        std::chrono::seconds(120)));
}
