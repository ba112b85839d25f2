/*
 * Keeps the caption as given beside the text Qt shows, refits the label after caption or font
 * changes while AutoSize is on, and turns a left press and release into Click.
 */
#include "platform/toolkit/Label.h"

#include <QFontDatabase>
#include <QMouseEvent>

#include "platform/core/PlatformError.h"

namespace platform {

Label::Label(QWidget* parent) : Control<QLabel>(parent) {
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
}

void Label::setCaption(const QString& caption) {
    m_caption = caption;
    setText(QString(caption).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // This resize bypasses setPixelGeometry; Control notices that the geometry differs from the
    // one it placed and reports the new one.
    if (m_autoSize) adjustSize();
}

void Label::setAutoSize(bool on) {
    m_autoSize = on;
    setWordWrap(!on);
    if (on) adjustSize();
}

void Label::setFontName(const QString& family) {
    if (!QFontDatabase::hasFamily(family)) throw PlatformError("Font not found");
    QFont named = font();
    named.setFamily(family);
    setFont(named);
    if (m_autoSize) adjustSize();
}

void Label::mousePressEvent(QMouseEvent* event) {
    m_pressed = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void Label::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the label is no click, though the press began on it.
    const bool click = m_pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    m_pressed = false;
    QLabel::mouseReleaseEvent(event);
    // Emitted last, so m_pressed is already cleared when handlers run.
    if (click) emit Click();
}

}  // namespace platform
