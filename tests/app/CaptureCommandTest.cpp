#include <QTimer>

#include "platform/grab/DesktopBackground.h"
#include "platform/toolkit/PictureSurface.h"
#include "platform/toolkit/ScrollBar16.h"
#include "platform/toolkit/Toolbar.h"
#include "support/CaptureTestSupport.h"
#include "support/MainWindowFixture.h"
#include "support/PicturePatterns.h"
#include "support/SharedMemorySegments.h"
#include "support/ShownFrame.h"
#include "support/StoreFixture.h"
#include "support/StoredNames.h"
#include "support/TestEnvironment.h"

namespace {

namespace stored = testing_support::stored;

}  // namespace

class CaptureCommandTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        screenSize = QGuiApplication::primaryScreen()->virtualSize();
        pattern = testing_support::noisePattern(screenSize);
        ASSERT_TRUE(platform::setDesktopBackground(pattern));
    }

    QSize screenSize;
    QImage pattern;
};

TEST_F(CaptureCommandTest, GrabsTheWholeScreenWithoutTheWindowAndPutsItBack) {
    window->Move(1500, 1200);
    ASSERT_TRUE(testing_support::waitFor([&] { return window->Left() == 1500; }));

    window->mnuFullScreen->trigger();

    const QImage captured = window->Picture2->Picture().image();
    ASSERT_EQ(captured.size(), screenSize);
    EXPECT_TRUE(captured.convertToFormat(QImage::Format_RGB32) == pattern)
        << "the capture differs from the desktop (is the window in it?)";
    EXPECT_TRUE(window->isVisible());
    // A window manager places the window shown again after its own rules first.
    EXPECT_TRUE(testing_support::waitFor([&] {
        return window->Left() == 1500 && window->Top() == 1200;
    })) << "the window stands at "
        << window->Left() << ", " << window->Top();
    EXPECT_EQ(stored::storedNumber(stored::kApplicationKey, stored::kMainLeft), 1500);
    EXPECT_EQ(stored::storedNumber(stored::kApplicationKey, stored::kMainTop), 1200);
    EXPECT_FALSE(window->Picture2->Picture().hasPalette());

    // The screen is larger than the view: both bars appear and reach both ends. The view is
    // 8355 - 255 - 150 = 7950 twips (530 pixels) wide and (6855 - 450) - 420 - 255 - 400 - 10
    // = 5320 twips (354.67 pixels) high; at the far ends the picture stands 5 and 4 pixels
    // beyond it.
    auto& h = *window->HScroll1;
    auto& v = *window->VScroll1;
    ASSERT_TRUE(h.Visible());
    ASSERT_TRUE(v.Visible());
    h.setValue(h.Max());
    v.setValue(v.Max());
    EXPECT_NEAR(window->Picture2->Left(), -(screenSize.width() - 530 + 5), 0.5);
    EXPECT_NEAR(window->Picture2->Top(), -(screenSize.height() - 354.67 + 4), 0.5);
    h.setValue(0);
    v.setValue(0);
    EXPECT_EQ(window->Picture2->Left(), 0);
    EXPECT_EQ(window->Picture2->Top(), 0);
}

// A second capture asked for while one runs (a double click on the button) is part of it:
// the window ends where it stood, and that is the place stored.
TEST_F(CaptureCommandTest, CaptureAskedForDuringACaptureIsPartOfIt) {
    window->Move(3720, 3030);
    ASSERT_TRUE(testing_support::waitFor([&] { return window->Left() == 3720; }));
    QTimer::singleShot(0, window.get(), [&] { window->mnuFullScreen->trigger(); });

    window->mnuFullScreen->trigger();

    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(testing_support::waitFor([&] {
        return window->Left() == 3720 && window->Top() == 3030;
    })) << "the window stands at "
        << window->Left() << ", " << window->Top();
    EXPECT_EQ(stored::storedNumber(stored::kApplicationKey, stored::kMainLeft), 3720);
    EXPECT_EQ(stored::storedNumber(stored::kApplicationKey, stored::kMainTop), 3030);
}

// A place that cannot be stored (no usable home, a full disk) is not read back: the store
// still holds an older one, or none.
TEST_F(CaptureCommandTest, WhereThePlaceCannotBeStoredTheWindowGoesBackWhereItStood) {
    window->Move(3720, 3030);
    ASSERT_TRUE(testing_support::waitFor([&] { return window->Left() == 3720; }));
    const QString storeFolder = testing_support::userStoreFolder();
    QDir(storeFolder).removeRecursively();
    testing_support::writeFileBytes(storeFolder, "a file where the store's folder belongs");

    window->mnuFullScreen->trigger();

    EXPECT_TRUE(testing_support::waitFor([&] {
        return window->Left() == 3720 && window->Top() == 3030;
    })) << "the window stands at "
        << window->Left() << ", " << window->Top();
    QFile::remove(storeFolder);
}

// Window managers keep a window partly on the screen when it is moved past the edge, and
// unmap its frame only after the program's hide: no capture may show any of it.
TEST_F(CaptureCommandTest, TenCapturesInARowShowNothingOfTheWindowNearTheRightEdge) {
    // Half the 8355 twips wide window past the right edge of the 1280 pixel (19200 twips)
    // screen: 15022.5 twips, 1001.5 pixels rounded to the even 1002; 900 twips are 60 pixels.
    window->Move(15022.5f, 900);
    const QRect placed(QPoint(1002, 60), testing_support::shownFrame(*window).size());
    ASSERT_TRUE(
        testing_support::waitFor([&] { return testing_support::shownFrame(*window) == placed; }));

    for (int capture = 1; capture <= 10; ++capture) {
        SCOPED_TRACE(testing::Message() << "capture " << capture);
        window->Toolbar1_ButtonClick(window->Toolbar1->Buttons(6));
        EXPECT_EQ(capture_testing::firstDifference(window->Picture2->Picture().image(), pattern),
                  "");
        // Back where it stood, or where the manager moved it to keep it on the screen as it
        // mapped it again (xfwm4 with its compositor does).
        const QRect onScreen(QPoint(1280 - placed.width(), placed.y()), placed.size());
        QRect shown;
        ASSERT_TRUE(testing_support::waitFor([&] {
            shown = testing_support::shownFrame(*window);
            return window->isVisible() && (shown == placed || shown == onScreen);
        })) << "the frame stands at "
            << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
    }
}

TEST_F(CaptureCommandTest, MaximizedWindowIsNotCaptured) {
    window->Picture2->setPicture(solidPicture(40, 30));
    const qint64 before = window->Picture2->Picture().Handle();
    window->showMaximized();
    ASSERT_TRUE(testing_support::waitFor([&] { return window->isMaximized(); }));

    window->mnuFullScreen->trigger();
    window->Toolbar1_ButtonClick(window->Toolbar1->Buttons(6));

    EXPECT_EQ(window->Picture2->Picture().Handle(), before);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isMaximized());
}

TEST_F(CaptureCommandTest, RepeatedCapturesHoldOneScreenOfMemory) {
    const qsizetype screenBytes = pattern.sizeInBytes();
    for (int capture = 0; capture < 3; ++capture) window->mnuFullScreen_Click();
    EXPECT_EQ(testing_support::segmentsOfThisProcess(screenBytes), 1);
    EXPECT_TRUE(window->Picture2->Picture().image().convertToFormat(QImage::Format_RGB32) ==
                pattern);
}
