/*
 * Renders the form into an image in memory first and then paints that image, scaled, onto one
 * printer page.
 */
#include "platform/toolkit/PrintForm.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QWidget>

#include "platform/core/PlatformError.h"

namespace platform {

void PrintForm(QWidget& form) {
    const QPrinterInfo destination = QPrinterInfo::defaultPrinter();
    if (destination.isNull()) throw PlatformError("No default printer");

    QImage page(form.size(), QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it is filled before rendering.
    page.fill(form.palette().color(form.backgroundRole()));
    form.render(&page);

    QPrinter printer(destination, QPrinter::HighResolution);
    printer.setDocName(form.windowTitle());
    QPainter painter;
    if (!painter.begin(&printer)) throw PlatformError("Cannot start the print job");
    const QRect area = painter.viewport();
    // A 400 x 300 form on an area of 4800 x 6800 becomes 4800 x 3600.
    const QSize fitted = page.size().scaled(area.size(), Qt::KeepAspectRatio);
    painter.drawImage(QRect(area.topLeft(), fitted), page);
    if (!painter.end()) throw PlatformError("Cannot finish the print job");
}

}  // namespace platform
