#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QEvent>
#include <QMargins>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <optional>

#include "platform/core/DisplaySystem.h"
#include "platform/core/PlatformError.h"
#include "platform/core/Twips.h"
#include "platform/toolkit/Activation.h"
#include "platform/toolkit/ModalSeam.h"
#include "platform/toolkit/WindowFrame.h"

namespace platform {

enum class WindowState { Normal = 0, Minimized = 1, Maximized = 2 };

// A top-level window measured as a form: Left, Top, Width and Height are its outer
// frame in twips, the window manager's frame included wherever one runs. Moving or
// sizing a minimized or maximized form fails, as the window manager would not keep the
// change anyway. Where windows cannot be placed (Wayland) a move keeps its position as
// the form's Left and Top without moving the window.
template <class Window>
class Form : public Window {
public:
    using Window::Window;

    float Left() const { return widgetToTwipsX(position().x()); }
    float Top() const { return widgetToTwipsY(position().y()); }
    float Width() const { return widgetToTwipsX(outerGeometry().width()); }
    float Height() const { return widgetToTwipsY(outerGeometry().height()); }

    void setLeft(float twips) { Move(twips, Top()); }
    void setTop(float twips) { Move(Left(), twips); }
    void setWidth(float twips) {
        requireNormalState();
        QRect outer = outerGeometry();
        outer.setWidth(std::max(0, twipsToWidgetX(twips)));
        placeFrame(outer);
    }
    void setHeight(float twips) {
        requireNormalState();
        QRect outer = outerGeometry();
        outer.setHeight(std::max(0, twipsToWidgetY(twips)));
        placeFrame(outer);
    }

    void Move(float left, float top) {
        requireNormalState();
        const QPoint target(twipsToWidgetX(left), twipsToWidgetY(top));
        if (!windowsCanBePlaced()) {
            m_unplacedPosition = target;
            return;
        }
        QRect outer = outerGeometry();
        outer.moveTo(target);
        placeFrame(outer);
    }

    // The smallest outer size a user may drag the window to; the program's own sizes
    // are not limited by it.
    void setMinimumOuterSize(float width, float height) {
        m_minimumOuter = QSize(twipsToWidgetX(width), twipsToWidgetY(height));
        hintMinimumSize();
    }

    WindowState windowState() const {
        if (this->isMinimized()) return WindowState::Minimized;
        if (this->isMaximized() || this->isFullScreen()) return WindowState::Maximized;
        return WindowState::Normal;
    }

    QString Caption() const { return this->windowTitle(); }
    void setCaption(const QString& caption) { this->setWindowTitle(caption); }

    WId hWnd() { return this->winId(); }
    QWidget* ActiveControl() const { return QApplication::focusWidget(); }

    // Show modeless (0) or modal (1); the modal form returns when it is gone. A shown form
    // becomes the active window, with or without a window manager to make it so.
    void Show(int modal = 0) {
        if (modal != 1) {
            this->show();
            this->activateWindow();
            return;
        }
        if constexpr (std::is_base_of_v<QDialog, Window>) {
            if (!ModalSeam::answerDialog(*this)) this->exec();
        } else {
            throw PlatformError("Only a dialog can be shown modally");
        }
    }
    // Returns once the window is off the screen, so a grab that follows cannot see it.
    void Hide() { hideFromScreen(*this); }
    // Raises the close request; the form is gone once it has run.
    void Unload() { this->close(); }

protected:
    // Raised when the form becomes the active one among the program's own windows.
    virtual void Form_Activate() {}

    bool event(QEvent* event) override {
        const bool handled = Window::event(event);
        switch (event->type()) {
            case QEvent::Show:
                followFrameUntilFramed();
                break;
            case QEvent::Move:
            case QEvent::Resize:
                if (event->spontaneous()) dropRequestOnceMovedOnScreen();
                followFrame();
                break;
            default:
                break;
        }
        // Shown again so soon after it was hidden that it never stopped being the active
        // window, it gets no activation event of its own.
        const bool activeAgain =
            event->type() == QEvent::Show && !event->spontaneous() && this->isActiveWindow();
        // An activation that reaches a form already hidden again is stale: the form is
        // active once it is shown.
        const bool activated = event->type() == QEvent::WindowActivate && this->isVisible();
        if ((activated || activeAgain) && OwnWindowActivation::becameActive(this->windowHandle()))
            Form_Activate();
        else if (event->type() == QEvent::Hide && !event->spontaneous())
            OwnWindowActivation::hidden(this->windowHandle());
        return handled;
    }

private:
    QMargins frame() const {
        // Before the first show the window manager is asked what frame it will add, so
        // the sizes set at load are outer sizes too.
        if (!m_frameAsked && !this->isVisible()) {
            m_frameAsked = true;
            m_frame = frameExtents(*const_cast<Form*>(this), true);
        }
        return m_frame.value_or(QMargins());
    }
    QRect outerGeometry() const { return this->geometry().marginsAdded(frame()); }
    QPoint position() const {
        return windowsCanBePlaced() ? outerGeometry().topLeft() : m_unplacedPosition;
    }

    void placeFrame(const QRect& outer) {
        if (!windowsCanBePlaced()) {
            this->resize(outer.marginsRemoved(frame()).size());
            return;
        }
        // Kept until the window manager has framed the window: its real frame may differ
        // from the estimate the client area was sized by, and a manager may place a window
        // that shows again by its own rules.
        const QRect client = outer.marginsRemoved(frame());
        if (!m_framed || !this->isVisible()) m_requestedFrame = {outer, client};
        this->setGeometry(client);
        if (m_requestedFrame) followFrameUntilFramed();
    }

    // Managers frame a shown window without a move or resize the program would see, so
    // the frame is looked for until it is known: a requested frame left waiting would
    // otherwise land on the user's first move. Without a manager nothing ever frames the
    // window, and the request ends with the wait.
    void followFrameUntilFramed() {
        if (m_followingFrame) return;
        m_followingFrame = true;
        followFrameUntil(QDeadlineTimer(kFrameWait));
    }
    void followFrameUntil(QDeadlineTimer deadline) {
        followFrame();
        if (!m_requestedFrame || !this->isVisible() || deadline.hasExpired()) {
            if (this->isVisible()) m_requestedFrame.reset();
            m_followingFrame = false;
            return;
        }
        QTimer::singleShot(kFramePoll, this, [this, deadline] { followFrameUntil(deadline); });
    }

    void followFrame() {
        if (!this->isVisible()) return;
        const std::optional<QMargins> extents = frameExtents(*this, false);
        if (!extents) return;
        const bool changed = extents != m_frame;
        m_frame = extents;
        m_framed = true;
        if (changed) hintMinimumSize();
        if (!m_requestedFrame) return;
        const QRect client = m_requestedFrame->outer.marginsRemoved(*extents);
        m_requestedFrame.reset();
        // Maximized or minimized meanwhile, the window is the manager's.
        if (windowState() == WindowState::Normal && this->geometry() != client)
            this->setGeometry(client);
    }

    // A manager may place or size a window its own way while it frames and maps it; that
    // the request still mends. A change once the window is on the screen is the user's.
    void dropRequestOnceMovedOnScreen() {
        const QWindow* handle = this->windowHandle();
        if (m_requestedFrame && handle && handle->isExposed() &&
            this->geometry() != m_requestedFrame->client)
            m_requestedFrame.reset();
    }

    void hintMinimumSize() {
        if (m_minimumOuter.isEmpty()) return;
        const QMargins margins = frame();
        setMinimumSizeHint(*this, m_minimumOuter.shrunkBy(margins).expandedTo(QSize(1, 1)));
    }

    void requireNormalState() const {
        if (windowState() != WindowState::Normal)
            throw PlatformError("A form can't be moved or sized while minimized or maximized");
    }

    static constexpr int kFramePoll = 20;
    static constexpr int kFrameWait = 3000;

    mutable std::optional<QMargins> m_frame;
    mutable bool m_frameAsked = false;
    bool m_framed = false;
    bool m_followingFrame = false;
    // The outer frame the program asked for, and the client area it was given for it.
    struct RequestedFrame {
        QRect outer;
        QRect client;
    };
    std::optional<RequestedFrame> m_requestedFrame;
    QSize m_minimumOuter;
    QPoint m_unplacedPosition;
};

}  // namespace platform
