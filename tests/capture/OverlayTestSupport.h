#pragma once

#include <QApplication>
#include <QImage>
#include <QRandomGenerator>

#include "capture/frmCaptureRectangle.h"

// A picture no two places of which look alike, for telling where a copied region came from.
inline QImage noisePattern(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(99);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x & 0xff, y & 0xff, static_cast<int>(random.bounded(256))));
    return image;
}

// The rectangle capture's frozen screen while it is shown.
inline capture::frmCaptureRectangle* shownOverlay() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* overlay = qobject_cast<capture::frmCaptureRectangle*>(widget))
            if (overlay->isVisible()) return overlay;
    return nullptr;
}
