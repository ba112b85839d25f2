#pragma once

#include <QApplication>
#include <QDialog>
#include <QWidget>

#include "platform/toolkit/ModalSeam.h"
#include "platform/core/PlatformError.h"
#include "platform/core/Twips.h"
#include "platform/toolkit/WindowPlacement.h"

namespace platform {

enum class WindowState { Normal = 0, Minimized = 1, Maximized = 2 };

// A top-level window measured as a form: Left, Top, Width and Height are its outer
// frame in twips. Moving or sizing a minimized or maximized form fails, as the window
// manager would not keep the change anyway. Where windows cannot be placed (Wayland) a
// move keeps its position as the form's Left and Top without moving the window.
template <class Window>
class Form : public Window {
public:
    using Window::Window;

    float Left() const { return pixelsToTwipsX(position().x()); }
    float Top() const { return pixelsToTwipsY(position().y()); }
    float Width() const { return pixelsToTwipsX(this->frameGeometry().width()); }
    float Height() const { return pixelsToTwipsY(this->frameGeometry().height()); }

    void setLeft(float twips) { Move(twips, Top()); }
    void setTop(float twips) { Move(Left(), twips); }
    void setWidth(float twips) {
        requireNormalState();
        const int frameExtra = this->frameGeometry().width() - this->width();
        this->resize(std::max(0, twipsToPixelsX(twips) - frameExtra), this->height());
    }
    void setHeight(float twips) {
        requireNormalState();
        const int frameExtra = this->frameGeometry().height() - this->height();
        this->resize(this->width(), std::max(0, twipsToPixelsY(twips) - frameExtra));
    }

    void Move(float left, float top) {
        requireNormalState();
        const QPoint target(twipsToPixelsX(left), twipsToPixelsY(top));
        if (windowsCanBePlaced())
            this->move(target);
        else
            m_unplacedPosition = target;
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

    // Show modeless (0) or modal (1); the modal form returns when it is gone.
    void Show(int modal = 0) {
        if (modal != 1) {
            this->show();
            return;
        }
        if constexpr (std::is_base_of_v<QDialog, Window>) {
            if (!ModalSeam::answerDialog(*this)) this->exec();
        } else {
            throw PlatformError("Only a dialog can be shown modally");
        }
    }
    void Hide() { this->hide(); }
    // Raises the close request; the form is gone once it has run.
    void Unload() { this->close(); }

private:
    QPoint position() const {
        return windowsCanBePlaced() ? this->frameGeometry().topLeft() : m_unplacedPosition;
    }

    void requireNormalState() const {
        if (windowState() != WindowState::Normal)
            throw PlatformError("A form can't be moved or sized while minimized or maximized");
    }

    QPoint m_unplacedPosition;
};

}  // namespace platform
