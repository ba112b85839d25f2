#pragma once

#include <QLabel>

#include "platform/toolkit/Control.h"

namespace platform {

// A label: a caption on a transparent background, placed in its container's unit, with a
// Click event (a left press and release over it). With AutoSize it takes its caption's size.
// A caption's line breaks may be CR LF pairs, as the version record writes them.
class Label : public Control<QLabel> {
    Q_OBJECT
public:
    explicit Label(QWidget* parent = nullptr);

    QString Caption() const { return m_caption; }
    void setCaption(const QString& caption);
    void setAutoSize(bool on);
    // Raises PlatformError when no installed font answers to the name.
    void setFontName(const QString& family);
    QString ToolTipText() const { return toolTip(); }

signals:
    void Click();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_caption;
    bool m_autoSize = false;
    bool m_pressed = false;
};

}  // namespace platform
