#include "capture/FrozenOutput.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QScreen>

#include "capture/frmCaptureRectangle.h"
#include "platform/toolkit/LineShape.h"
#include "platform/toolkit/OutputWindows.h"
#include "platform/toolkit/PictureSurface.h"

namespace capture {

using platform::PictureSurface;

FrozenOutput::FrozenOutput(frmCaptureRectangle& owner, const platform::OutputPlace& output)
    : QWidget(nullptr, owner.windowFlags()), m_owner(owner), m_surface(new PictureSurface(this)) {
    // The owner keeps the keyboard: it is the window the capture opened with.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setCursor(Qt::CrossCursor);
    QScreen& screen = platform::screenOf(output);
    setScreen(&screen);

    const platform::PictureObject& picture = owner.Picture1->Picture();
    m_surface->setContainerScale(platform::ContainerScale::Pixels);
    m_surface->setMousePointer(PictureSurface::CrossPointer);
    m_surface->setPicture(picture);
    // The whole picture, shifted so the output's part lies on the window: in this output's
    // widget units, which may be larger than the owner's where its scale is.
    const double perUnit =
        platform::DesktopLayout::picturePixelsPerUnit(output, screen.devicePixelRatio());
    m_surface->setPicturePixelsPerUnit(perUnit);
    m_surface->setGeometry(QRectF(QPointF(-output.inPicture.topLeft()) / perUnit,
                                  QSizeF(picture.image().size()) / perUnit)
                               .toAlignedRect());
    for (platform::LineShape* line :
         {owner.Line1.get(), owner.Line2.get(), owner.Line3.get(), owner.Line4.get()})
        line->drawAlsoOn(*m_surface);
    owner.band.attachTo(*m_surface);
    // Sized as its output from the start: sway keeps a window made full screen before it
    // shows at the size it first had, and fills the rest of the output with black.
    resize(screen.geometry().size());
    setWindowState(Qt::WindowFullScreen);
}

FrozenOutput::~FrozenOutput() = default;

void FrozenOutput::keyPressEvent(QKeyEvent* event) { QCoreApplication::sendEvent(&m_owner, event); }

// Closed by the compositor or the user: the frozen screen goes as a whole.
void FrozenOutput::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (m_owner.isVisible()) m_owner.Unload();
}

}  // namespace capture
