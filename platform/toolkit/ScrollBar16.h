#pragma once

#include <QScrollBar>
#include <cstdint>

#include "platform/toolkit/Control.h"

namespace platform {

// A scroll bar whose Min, Max, Value, SmallChange and LargeChange are 16-bit signed
// integers: a value outside that range, or a Value outside Min..Max, fails. Change
// follows every change of Value, also one the program makes; dragging the thumb reports
// only where it is let go.
class ScrollBar16 : public Control<QScrollBar> {
    Q_OBJECT
public:
    explicit ScrollBar16(Qt::Orientation orientation, QWidget* parent = nullptr);

    int Min() const { return minimum(); }
    int Max() const { return maximum(); }
    int Value() const { return value(); }
    int SmallChange() const { return singleStep(); }
    int LargeChange() const { return pageStep(); }
    void setMin(double v);
    void setMax(double v);
    void setValue(double v);
    void setSmallChange(double v);
    void setLargeChange(double v);
    void Refresh() { repaint(); }
    void SetFocus();

signals:
    void Change();
};

}  // namespace platform
