/*
 * Arms a rubber band for one selection and disarms it on release. The armed flag gates the band's
 * presses and releases, and the band calls back to disarm before it copies the region, then to
 * hand over the scratch image.
 */
#include "capture/CropTool.h"

#include "platform/core/FailureKinds.h"
#include "platform/toolkit/LineShape.h"
#include "platform/toolkit/PictureSurface.h"
#include "platform/toolkit/Toolbar.h"

namespace capture {

using platform::PictureSurface;
using platform::runEachStep;

// The band is built before m_controls, so the pointer comes from the parameter; the lambdas read
// the member only when called later.
CropTool::CropTool(const Controls& controls)
    : band(RubberBandHost{
          .lines = controls.lines,
          .picRectangle = controls.picRectangle,
          .gate = [this] { return CropArmed; },
          .crossPointerOnPress = &controls.Picture2,
          .scratchInTwips = true,
          .source = [this] { return m_controls.Picture2.Picture(); },
          .beforeRelease = [this] { disarm(); },
          .afterRelease = [this] { m_controls.selectionMade(m_controls.picRectangle.Image()); },
          // Disarmed already; the picture stays as it was.
          .emptyRelease = {},
      }),
      m_controls(controls) {}

void CropTool::BeginCropSelection() {
    CropArmed = true;
    m_controls.Picture2.setMousePointer(PictureSurface::CrossPointer);
    m_controls.cropButton.setStyle(platform::ButtonStyle::Check);
    m_controls.cropButton.setValue(platform::ButtonValue::Pressed);
}

// Disarmed before the copy-out pumps events, so a press handled meanwhile is ignored.
void CropTool::disarm() {
    // Each step runs even if an earlier one fails, so the flag is still cleared. Hidden lines keep
    // their coordinates, which the band reads afterwards.
    runEachStep(
        [&] {
            for (platform::LineShape* line : m_controls.lines) line->setVisible(false);
        },
        [&] { m_controls.Picture2.setMousePointer(PictureSurface::DefaultPointer); },
        [&] { m_controls.cropButton.setValue(platform::ButtonValue::Unpressed); },
        [&] { CropArmed = false; });
}

}  // namespace capture
