/*
 * Prints a picture by making it the content of a hidden form and printing that form. PrintBitmap
 * sizes the form, sets the picture, prints and unloads in that order, and a failing step skips the
 * rest.
 */
#include "output/frmPrintScreen.h"

#include <QCloseEvent>
#include <QPainter>

#include "platform/core/FailureKinds.h"
#include "platform/core/Screen.h"
#include "platform/toolkit/PrintForm.h"

namespace output {

frmPrintScreen::frmPrintScreen() {
    // Never shown, and never a reason for the program to go on running.
    setAttribute(Qt::WA_QuitOnClose, false);
    setCaption(QStringLiteral("Form1"));
    QPalette page = palette();
    page.setColor(QPalette::Window, Qt::white);
    setPalette(page);
    setGeometry(platform::twipsToWidgetX(11175), platform::twipsToWidgetY(2085),
                platform::twipsToWidgetX(4680), platform::twipsToWidgetY(3195));
}

void frmPrintScreen::PrintBitmap(const platform::PictureObject& picture) {
    platform::endSilentlyOnFailure([&] {
        Hide();
        // Sizes are in twips, so at 15 twips per pixel the form exceeds the screen by 20 pixels in
        // height and 10 in width.
        setHeight(platform::Screen::Height() + 300);
        setWidth(platform::Screen::Width() + 150);
        setPicture(picture);
        platform::PrintForm(*this);
        Unload();
    });
}

void frmPrintScreen::setPicture(const platform::PictureObject& picture) {
    m_picture = picture;
    update();
}

void frmPrintScreen::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    if (!m_picture.isEmpty()) painter.drawImage(0, 0, m_picture.image());
}

// The flag set here is what CopyAndPrint::Print reads, through isUnloaded, to release the form.
void frmPrintScreen::closeEvent(QCloseEvent* event) {
    m_unloaded = true;
    event->accept();
}

}  // namespace output
