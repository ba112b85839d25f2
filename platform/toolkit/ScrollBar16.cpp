/*
 * Puts property rules on top of QScrollBar: setters convert their number with toInteger, refuse
 * steps below 1 and values outside the range, and then hand it to Qt, whose valueChanged is passed
 * on as Change.
 */
#include "platform/toolkit/ScrollBar16.h"

#include "platform/core/PlatformError.h"
#include "platform/core/Rounding.h"

namespace platform {

namespace {
int checkedStep(double v) {
    const int step = toInteger(v);
    if (step < 1) throw PlatformError("Invalid property value");
    return step;
}
}  // namespace

ScrollBar16::ScrollBar16(Qt::Orientation orientation, QWidget* parent)
    : Control<QScrollBar>(parent) {
    setOrientation(orientation);
    // Without tracking, valueChanged waits until the thumb is released.
    setTracking(false);
    // Takes the focus, so the bar can be worked from the keyboard.
    setFocusPolicy(Qt::StrongFocus);
    setRange(0, 32767);
    setSingleStep(1);
    setPageStep(1);
    connect(this, &QScrollBar::valueChanged, this, &ScrollBar16::Change);
}

// Qt pulls the value into a changed range: with Value 10, setMax(5) leaves 5 and raises Change.
void ScrollBar16::setMin(double v) { setMinimum(toInteger(v)); }
void ScrollBar16::setMax(double v) { setMaximum(toInteger(v)); }
void ScrollBar16::setSmallChange(double v) { setSingleStep(checkedStep(v)); }
void ScrollBar16::setLargeChange(double v) { setPageStep(checkedStep(v)); }

void ScrollBar16::setValue(double v) {
    const int value = toInteger(v);
    // Checked here because QScrollBar::setValue would clamp silently.
    if (value < minimum() || value > maximum()) throw PlatformError("Invalid property value");
    QScrollBar::setValue(value);
}

void ScrollBar16::SetFocus() {
    if (!isVisible() || !isEnabled()) throw PlatformError("Invalid procedure call");
    setFocus(Qt::OtherFocusReason);
}

}  // namespace platform
