#pragma once

#include <array>
#include <functional>

#include "capture/RubberBand.h"

namespace platform {
class LineShape;
class PictureSurface;
class ToolbarButton;
}  // namespace platform

namespace capture {

// The crop tool of the main window: armed by its command, it lets the next drag on the
// image surface select a region, which it reports once it has disarmed. Selections are in
// image pixels whatever the scroll position.
class CropTool {
public:
    struct Controls {
        platform::PictureSurface& Picture2;
        std::array<platform::LineShape*, 4> lines;
        platform::PictureSurface& picRectangle;
        platform::ToolbarButton& cropButton;
        // Receives the selected region, which is to replace the image.
        std::function<void(const platform::PictureObject& selection)> selectionMade;
    };

    explicit CropTool(const Controls& controls);

    // Arms the tool: cross pointer over the image, the Crop button shown pressed.
    void BeginCropSelection();

    bool CropArmed = false;
    capture::RubberBand band;

private:
    void disarm();

    Controls m_controls;
};

}  // namespace capture
