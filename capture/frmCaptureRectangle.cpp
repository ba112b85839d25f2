#include "capture/frmCaptureRectangle.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QScreen>

#include "capture/FrozenOutput.h"
#include "platform/core/DisplaySystem.h"
#include "platform/core/EventPump.h"
#include "platform/core/FailureKinds.h"
#include "platform/core/Screen.h"
#include "platform/toolkit/LineShape.h"
#include "platform/toolkit/OutputWindows.h"
#include "platform/toolkit/PictureSurface.h"

namespace capture {

using platform::PictureSurface;

frmCaptureRectangle::frmCaptureRectangle()
    // Kept out of the window manager's hands: placed exactly where asked, stacked above
    // every managed window (docks and panels included), no frame, no taskbar entry.
    : Form(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                        Qt::WindowStaysOnTopHint),
      Picture1(new PictureSurface(this)),
      picRectangle(makeScratchSurface(this, platform::ContainerScale::Pixels)),
      Line1(makeBandLine(*Picture1)),
      Line2(makeBandLine(*Picture1)),
      Line3(makeBandLine(*Picture1)),
      Line4(makeBandLine(*Picture1)),
      band(RubberBandHost{
          .lines = {Line1.get(), Line2.get(), Line3.get(), Line4.get()},
          .picRectangle = *picRectangle,
          // A press or release queued behind a cancel reaches a form already on its way.
          .gate = [this] { return isVisible(); },
          .crossPointerOnPress = nullptr,
          .scratchInTwips = false,
          .source = [this] { return Picture1->Picture(); },
          .beforeRelease = {},
          .afterRelease = [this] { handOverSelection(); },
          .emptyRelease = [this] { cancel(); },
      }) {
    setAttribute(Qt::WA_DeleteOnClose);
    setCaption(QString());
    setCursor(Qt::CrossCursor);

    Picture1->setContainerScale(platform::ContainerScale::Pixels);
    Picture1->setBorder(true);
    Picture1->setMousePointer(PictureSurface::CrossPointer);
    band.attachTo(*Picture1);
    Form_Load();
}

frmCaptureRectangle::~frmCaptureRectangle() = default;

void frmCaptureRectangle::Form_Load() {
    Move(-2, -2);
    setWidth(platform::Screen::Width() + 2);
    setHeight(platform::Screen::Height() + 2);
    // The two-pixel frame lies just off the screen's top and left edges, so the picture's
    // top-left pixel is the screen's; the box reaches far past the right and bottom edges
    // (twips taken as pixels), so it takes the mouse everywhere.
    Picture1->setLeft(-2);
    Picture1->setTop(-2);
    Picture1->setHeight(Height());
    Picture1->setWidth(Width());
}

void frmCaptureRectangle::ShowPicture(const platform::PictureObject& picture) {
    platform::DoEvents();
    // Shares the pixels of the picture handed in: the screen is not copied to be shown.
    Picture1->setPicture(picture);
    m_desktop = picture.desktop();
    const auto& outputs = m_desktop.outputs();
    if (platform::windowsCanBePlaced()) {
        // One window over the whole screen; the picture may hold more pixels than the screen
        // has (a Wayland desktop's screen copy under XWayland).
        // (0 where the layout does not know Qt's units: the device's pixels then.)
        Picture1->setPicturePixelsPerUnit(
            platform::DesktopLayout::picturePixelsPerUnit(outputs.front(), 0));
        Show();
        // Monitors at different Qt scales: the form's twips measure the primary's units,
        // which hold the screen only on the primary.
        platform::placeInDevicePixels(
            *this, QRect(0, 0, platform::Screen::PixelWidth(), platform::Screen::PixelHeight()));
    } else {
        coverOutput(outputs.front());
        Show();
        platform::keepFullScreenOn(*this, platform::screenOf(outputs.front()));
        for (auto output = outputs.begin() + 1; output != outputs.end(); ++output)
            openWindowOn(*output);
    }
    band.Dragging = false;
}

void frmCaptureRectangle::coverOutput(const platform::OutputPlace& output) {
    QScreen& screen = platform::screenOf(output);
    const double perUnit =
        platform::DesktopLayout::picturePixelsPerUnit(output, screen.devicePixelRatio());
    Picture1->setPicturePixelsPerUnit(perUnit);
    // The picture's top-left pixel is the desktop's top-left corner.
    const QPointF shift = QPointF(output.inPicture.topLeft()) / perUnit;
    Picture1->move(Picture1->pos() - shift.toPoint());
    setScreen(&screen);
    setWindowState(Qt::WindowFullScreen);
}

FrozenOutput& frmCaptureRectangle::openWindowOn(const platform::OutputPlace& output) {
    auto& cover = *m_furtherOutputs.emplace_back(std::make_unique<FrozenOutput>(*this, output));
    cover.show();
    platform::keepFullScreenOn(cover, platform::screenOf(output));
    return cover;
}

void frmCaptureRectangle::takeKeyboard() {
    activateWindow();
    // Where the display system has no grabs (Wayland), the full-screen window gets the keys
    // as it is activated.
    grabKeyboard();
}

void frmCaptureRectangle::handOverSelection() {
    const QRect region = band.copiedRegion();
    platform::runEachStep([&] { emit RegionSelected(m_desktop.toLogical(region)); },
                          [&] {
                              // Where the picture holds an output enlarged, the band's copy is
                              // of the enlarged pixels: the region is the output's own.
                              emit SelectionMade(m_desktop.holdsEveryOutputOneToOne()
                                                     ? picRectangle->Image()
                                                     : platform::PictureObject(m_desktop.cut(
                                                           Picture1->Picture().image(), region)));
                          },
                          [&] { Unload(); });
}

void frmCaptureRectangle::cancel() {
    platform::runEachStep([&] { emit Cancelled(); }, [&] { Unload(); });
}

void frmCaptureRectangle::keyPressEvent(QKeyEvent* event) {
    // A release under way ends the form itself.
    if (event->key() == Qt::Key_Escape && !band.releasing()) {
        cancel();
        return;
    }
    Form::keyPressEvent(event);
}

void frmCaptureRectangle::closeEvent(QCloseEvent* event) {
    for (const auto& cover : m_furtherOutputs) cover->hide();
    emit Unloaded();
    Form::closeEvent(event);
}

}  // namespace capture
