#include "platform/grab/QtScreenLayout.h"

#include <QGuiApplication>
#include <QScreen>

namespace platform {

DesktopLayout layoutOfQtScreens(QSize picture) {
    QScreen* primary = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                           ? QGuiApplication::primaryScreen()
                           : nullptr;
    if (!primary) return DesktopLayout::singleOutput(picture);
    const QRect desktop = primary->virtualGeometry();
    const double scale = desktop.width() > 0 ? double(picture.width()) / desktop.width() : 1.0;
    const auto place = [&](QScreen* screen) {
        const QRect units = screen->geometry();
        const QRect inPicture = QRectF(QPointF(units.topLeft() - desktop.topLeft()) * scale,
                                       QSizeF(units.size()) * scale)
                                    .toRect();
        // Qt's screens are no measure of its windows' units there: GNOME's scaled screens
        // are counted in device pixels while a window on one draws at its scale. The
        // window's own ratio measures the picture, which holds the desktop's device pixels.
        return OutputPlace{.name = screen->name(),
                           .logical = units,
                           .units = {},
                           .inPicture = inPicture,
                           .ownPixels = {},
                           .devicePixels = inPicture.size()};
    };
    QScreen* first = QGuiApplication::screenAt(desktop.topLeft());
    if (!first) first = primary;
    std::vector<OutputPlace> outputs{place(first)};
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != first) outputs.push_back(place(screen));
    return DesktopLayout(std::move(outputs), scale);
}

}  // namespace platform
