#pragma once

#include <QMainWindow>
#include <cstdint>

#include "app/ScrollRange.h"
#include "platform/toolkit/Form.h"

namespace platform {
class PictureSurface;
class ScrollBar16;
class Toolbar;
}  // namespace platform

namespace app {

// The scrollable image view of the main window: the viewport Picture1 clips the image
// surface Picture2, which the two bars move to negative offsets. Forms, the viewport and
// the bars measure in twips; Picture2's place and size are pixels.
class ImageViewer {
public:
    struct Controls {
        platform::Form<QMainWindow>& window;
        platform::Toolbar& Toolbar1;
        platform::PictureSurface& Picture1;
        platform::PictureSurface& Picture2;
        platform::ScrollBar16& HScroll1;
        platform::ScrollBar16& VScroll1;
    };

    explicit ImageViewer(const Controls& controls);

    // Sizes the viewport from the window and puts the bars beside it.
    void LayoutViewer();
    // Sets range, steps and visibility of both bars for the current image.
    void RefreshScrollBars();

    void Form_Resize();
    void Form_Activate();
    void VScroll1_Change();
    void HScroll1_Change();

    // Twips of image per bar step: 1 unless the image needs more than 16 bits of range.
    std::int32_t verticalTwipsPerUnit() const { return m_vertical; }
    std::int32_t horizontalTwipsPerUnit() const { return m_horizontal; }

private:
    bool refreshBar(platform::ScrollBar16& bar, int imagePixels, float twipsPerPixel,
                    float viewportTwips, std::int32_t& twipsPerUnit);
    void restoreFocus();

    Controls m_controls;
    std::int32_t m_vertical = 1;
    std::int32_t m_horizontal = 1;
};

}  // namespace app
