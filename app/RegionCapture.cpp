/*
 * Turns the signal-driven overlay into one blocking call: a local event loop runs until the
 * overlay unloads, and the picture caught on the way is returned.
 */
#include "app/RegionCapture.h"

#include <QCoreApplication>
#include <QEventLoop>

#include "capture/frmCaptureRectangle.h"
#include "settings/LastRegion.h"

namespace app {

void keepSelectedRegionsAsLast(capture::frmCaptureRectangle& overlay) {
    QObject::connect(&overlay, &capture::frmCaptureRectangle::RegionSelected,
                     [](const QRectF& logical) { settings::SaveLastRegion(logical); });
}

std::optional<platform::PictureObject> dragRegionOn(const platform::PictureObject& desktop) {
    // Deletes itself as it unloads.
    auto* overlay = new capture::frmCaptureRectangle();
    // Stays empty unless SelectionMade fires, which is how a cancelled drag is told apart.
    std::optional<platform::PictureObject> selection;
    QEventLoop loop;
    keepSelectedRegionsAsLast(*overlay);
    QObject::connect(overlay, &capture::frmCaptureRectangle::SelectionMade,
                     [&selection](const platform::PictureObject& picture) { selection = picture; });
    // Queued, so an unload during ShowPicture() still ends the wait: a direct quit before exec()
    // would be lost and the loop would go on waiting.
    QObject::connect(overlay, &capture::frmCaptureRectangle::Unloaded, &loop, &QEventLoop::quit,
                     Qt::QueuedConnection);
    overlay->ShowPicture(desktop);
    overlay->takeKeyboard();
    loop.exec();
    // The unloaded form deletes itself once control is back in an event loop; none follows.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return selection;
}

}  // namespace app
