/*
 * Drives the crop tool with simulated mouse events and checks when it arms, what it cuts out and
 * what state it leaves behind. Arming comes from the toolbar button or the menu command; the next
 * press, move and release on the image then ends the selection and disarms the tool. An unchanged
 * picture Handle is taken as proof that the picture was not replaced. The four Line controls are
 * the selection frame, expected from the press until the release.
 */
#include <QAction>
#include <QToolButton>

#include "platform/grab/DesktopBackground.h"
#include "platform/toolkit/LineShape.h"
#include "platform/toolkit/PictureSurface.h"
#include "platform/toolkit/ScrollBar16.h"
#include "platform/toolkit/Toolbar.h"
#include "support/MainWindowFixture.h"
#include "support/PicturePatterns.h"
#include "support/TestEnvironment.h"

using platform::ButtonStyle;
using platform::ButtonValue;
using platform::PictureSurface;

class CropToolTest : public MainWindowFixture {
protected:
    // Mouse events on the image surface, at image pixels.
    void drag(QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton) {
        // Positions are relative to the picture's own widget, which is what scrolling moves, so
        // they stay image pixels at whatever scroll offset.
        QWidget* image = window->Picture2->container();
        QTest::mousePress(image, button, {}, from);
        QTest::mouseMove(image, (from + to) / 2);
        QTest::mouseMove(image, to);
        QTest::mouseRelease(image, button, {}, to);
    }

    // Buttons counts from 1 and Qt's action list from 0, so Buttons(10) is the button behind
    // actions().at(9).
    platform::ToolbarButton& cropButton() { return window->Toolbar1->Buttons(10); }
    bool anyLineShown() {
        return window->Line1->Visible() || window->Line2->Visible() || window->Line3->Visible() ||
               window->Line4->Visible();
    }
};

TEST_F(CropToolTest, NotArmedTheImageIgnoresTheMouse) {
    window->Picture2->setPicture(solidPicture(200, 100));
    const qint64 before = window->Picture2->Picture().Handle();
    drag({10, 10}, {50, 40});
    EXPECT_EQ(window->Picture2->Picture().Handle(), before);
    EXPECT_FALSE(anyLineShown());
    EXPECT_EQ(window->Picture2->MousePointer(), PictureSurface::DefaultPointer);
    EXPECT_EQ(cropButton().Style(), ButtonStyle::Default);
}

TEST_F(CropToolTest, ArmedOnAScrolledViewCropsInImagePixelsAndDisarms) {
    const QImage pattern = testing_support::knownPattern(QSize(1500, 1200));
    window->Picture2->setPicture(platform::PictureObject(pattern));
    // The bars need ranges for the new picture first; with Max() still 0, half of it would not
    // scroll the view.
    window->viewer().RefreshScrollBars();
    window->VScroll1->setValue(window->VScroll1->Max() / 2);
    window->HScroll1->setValue(window->HScroll1->Max() / 2);
    // Negative offsets prove that the view is scrolled both ways; unscrolled, a crop that mixed up
    // view and image positions would still pass.
    ASSERT_LT(window->Picture2->Left(), 0);
    ASSERT_LT(window->Picture2->Top(), 0);

    // From the toolbar, twice: the button toggles on a click, the command keeps it pressed.
    auto* button = qobject_cast<QToolButton*>(
        window->Toolbar1->widgetForAction(window->Toolbar1->actions().at(9)));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    // A click on a pressed check button would release it, so the Pressed expected below shows that
    // the command presses it again.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(window->cropTool().CropArmed);
    EXPECT_EQ(cropButton().Style(), ButtonStyle::Check);
    EXPECT_EQ(cropButton().Value(), ButtonValue::Pressed);
    EXPECT_EQ(window->Picture2->MousePointer(), PictureSurface::CrossPointer);

    // The cut is 740 - 700 = 40 wide and 530 - 500 = 30 high, so the release point itself lies
    // just outside it.
    drag({700, 500}, {740, 530});

    const QImage cropped = window->Picture2->Picture().image();
    ASSERT_EQ(cropped.size(), QSize(40, 30));
    // QImage equality compares formats too, so the crop is brought to RGB32 before its pixels are
    // compared.
    EXPECT_TRUE(cropped.convertToFormat(QImage::Format_RGB32) == pattern.copy(700, 500, 40, 30));
    EXPECT_EQ(window->Picture2->Left(), 0);
    EXPECT_EQ(window->Picture2->Top(), 0);
    // A picture of 40 x 30 fits the view, so neither bar is needed any more.
    EXPECT_FALSE(window->VScroll1->Visible());
    EXPECT_FALSE(window->HScroll1->Visible());
    EXPECT_FALSE(window->cropTool().CropArmed);
    EXPECT_FALSE(anyLineShown());
    EXPECT_EQ(window->Picture2->MousePointer(), PictureSurface::DefaultPointer);
    EXPECT_EQ(cropButton().Value(), ButtonValue::Unpressed);
    // Disarming releases the button but does not take it back to the Default style it had before
    // the first arming.
    EXPECT_EQ(cropButton().Style(), ButtonStyle::Check);

    // Disarmed again: the next drag does nothing.
    const qint64 after = window->Picture2->Picture().Handle();
    drag({1, 1}, {20, 20});
    EXPECT_EQ(window->Picture2->Picture().Handle(), after);
}

// A crop of no width or height selects nothing: it disarms and the picture stays, bars
// and all.
TEST_F(CropToolTest, ArmedClickOrRightDragDisarmsAndKeepsThePicture) {
    struct Case {
        const char* name;
        Qt::MouseButton button;
        QPoint press, release;
    };
    // The straight line spans 80 - 30 = 50 pixels across but 0 down. The right drag moves 50 x 40
    // pixels, yet counts as empty because the frame does not follow the right button.
    const Case cases[] = {
        {"click", Qt::LeftButton, {30, 20}, {30, 20}},
        {"right click", Qt::RightButton, {30, 20}, {30, 20}},
        {"right drag", Qt::RightButton, {30, 20}, {80, 60}},
        {"straight line", Qt::LeftButton, {30, 20}, {80, 20}},
    };
    QWidget* image = window->Picture2->container();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->Picture2->setPicture(solidPicture(3000, 2000));
        window->viewer().RefreshScrollBars();
        const qint64 picture = window->Picture2->Picture().Handle();
        const QSize shown = window->Picture2->size();
        // The release ends the armed state in each case, so every pass has to arm the tool again.
        window->mnuCrop->trigger();
        QTest::mousePress(image, c.button, {}, c.press);
        EXPECT_TRUE(anyLineShown());
        QTest::mouseMove(image, c.release);
        if (c.button == Qt::RightButton) {
            // For the right drag the pointer is at x = 80 by now, while the line's end must still
            // be at the press, x = 30.
            EXPECT_EQ(window->Line1->X2(), c.press.x());
        }
        QTest::mouseRelease(image, c.button, {}, c.release);
        EXPECT_EQ(window->Picture2->Picture().Handle(), picture);
        EXPECT_EQ(window->Picture2->size(), shown);
        EXPECT_TRUE(window->HScroll1->Visible());
        EXPECT_FALSE(window->cropTool().CropArmed);
        EXPECT_FALSE(anyLineShown());
    }
}

TEST_F(CropToolTest, StaysArmedAcrossACaptureAndCropsTheNewImage) {
    // With a pattern as large as the whole screen, a pixel of the capture can be compared with the
    // pattern at the same position.
    const QSize screen = QGuiApplication::primaryScreen()->virtualSize();
    const QImage desktop = testing_support::knownPattern(screen);
    ASSERT_TRUE(platform::setDesktopBackground(desktop));
    window->mnuCrop_Click();
    window->mnuFullScreen_Click();
    ASSERT_TRUE(window->cropTool().CropArmed);
    EXPECT_EQ(cropButton().Value(), ButtonValue::Pressed);

    // The tool was armed before the capture replaced the picture, so matching pixels show that it
    // cuts from the new one.
    drag({10, 10}, {20, 15});
    const QImage cropped = window->Picture2->Picture().image();
    ASSERT_EQ(cropped.size(), QSize(10, 5));
    EXPECT_TRUE(cropped.convertToFormat(QImage::Format_RGB32) == desktop.copy(10, 10, 10, 5));
}
