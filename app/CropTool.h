#pragma once

#include <array>

#include "capture/RubberBand.h"

namespace platform {
class LineShape;
class PictureSurface;
class ToolbarButton;
}  // namespace platform

namespace app {

class ImageViewer;

// The crop tool of the main window: armed by its command, it lets the next drag on the
// image surface select a region, which then replaces the image at the viewport's
// top-left. Selections are in image pixels whatever the scroll position.
class CropTool {
public:
    struct Controls {
        platform::PictureSurface& Picture2;
        std::array<platform::LineShape*, 4> lines;
        platform::PictureSurface& picRectangle;
        platform::ToolbarButton& cropButton;
        ImageViewer& viewer;
    };

    explicit CropTool(const Controls& controls);

    // Arms the tool: cross pointer over the image, the Crop button shown pressed.
    void BeginCropSelection();

    bool CropArmed = false;
    capture::RubberBand band;

private:
    void disarm();
    void showSelection();

    Controls m_;
};

}  // namespace app
