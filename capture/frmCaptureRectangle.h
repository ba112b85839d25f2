#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "capture/RubberBand.h"
#include "platform/core/DesktopLayout.h"
#include "platform/toolkit/Form.h"

namespace platform {
class PictureSurface;
}

namespace capture {

class FrozenOutput;

// The frozen screen: a borderless window over the whole screen, above every other
// window, that shows the whole-screen picture at its true place (image pixel (x, y) on
// screen pixel (x, y)) and lets the user drag a rectangle on it. The first release of
// any button reports the region and unloads the form, which deletes it. On Wayland it is
// a full-screen window on one output, and a FrozenOutput window covers each further one:
// one band and one selection across them all, in the picture's pixels.
class frmCaptureRectangle : public platform::Form<QWidget> {
    Q_OBJECT
public:
    frmCaptureRectangle();
    ~frmCaptureRectangle() override;

    // Shows the picture over the whole screen; returns once the form is shown.
    void ShowPicture(const platform::PictureObject& picture);
    // Opens a window of its own on the output, which shows the output's part of the picture
    // and goes with this form. ShowPicture calls it for every further output on Wayland.
    FrozenOutput& openWindowOn(const platform::OutputPlace& output);
    // Takes the keys from whatever window had them, so Escape reaches the frozen screen
    // when no window of the program had the focus before it (a command run from a key
    // binding or a terminal).
    void takeKeyboard();

    platform::PictureSurface* Picture1;
    platform::PictureSurface* picRectangle;
    std::unique_ptr<platform::LineShape> Line1, Line2, Line3, Line4;
    RubberBand band;

signals:
    // The region the release selected, before the form unloads: where it lies in the
    // desktop's logical coordinates, then its pixels, as the outputs under it show them.
    void RegionSelected(const QRectF& logical);
    void SelectionMade(const platform::PictureObject& selection);
    // A release that selected nothing, or the Escape key: the form unloads with no selection.
    void Cancelled();
    // However the form goes.
    void Unloaded();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Form_Load();
    // Wayland, where no window can be placed or span outputs: full screen on its output.
    void coverOutput(const platform::OutputPlace& output);
    void handOverSelection();
    void cancel();

    std::vector<std::unique_ptr<FrozenOutput>> m_furtherOutputs;
    platform::DesktopLayout m_desktop;
};

}  // namespace capture
