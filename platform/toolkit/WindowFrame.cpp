#include "platform/toolkit/WindowFrame.h"

#include <QLayout>
#include <QWidget>
#include <QWindow>

#include "platform/core/DisplayBackends.h"

namespace platform {

std::optional<QMargins> frameExtents(QWidget& window, bool askEstimate) {
    // A window kept out of the manager's hands gets no frame, whatever the manager would
    // answer when asked for an estimate (xfwm4 answers with its usual decoration).
    if (window.windowFlags().testFlag(Qt::X11BypassWindowManagerHint)) return QMargins();
    if (auto* frame = windowFrameBackend()) return frame->extents(window.winId(), askEstimate);
    if (!window.isVisible()) return std::nullopt;
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                    outer.right() - inner.right(), outer.bottom() - inner.bottom());
}

void hideFromScreen(QWidget& window) {
    if (auto* frame = windowFrameBackend(); frame && window.isVisible()) {
        frame->hideAndWait(window.winId(), [&window] { window.hide(); });
        return;
    }
    window.hide();
}

void setMinimumSizeHint(QWidget& window, QSize clientSize) {
    // The layout would otherwise keep setting its own minimum, which the toolkit also
    // enforces on the program's own resizes; the hint alone goes to the window manager.
    if (QLayout* layout = window.layout()) layout->setSizeConstraint(QLayout::SetNoConstraint);
    window.setMinimumSize(0, 0);
    window.winId();
    if (QWindow* handle = window.windowHandle()) handle->setMinimumSize(clientSize);
}

}  // namespace platform
