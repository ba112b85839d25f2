/*
 * Drives a crop from arming to result: BeginCropSelection() opens the gate that the rubber band
 * asks about, and the band is given disarm() to run before its release work and showSelection() to
 * run after it. CropArmed is the state they share.
 */
#include "app/CropTool.h"

#include "app/ImageViewer.h"
#include "platform/core/FailureKinds.h"
#include "platform/toolkit/LineShape.h"
#include "platform/toolkit/PictureSurface.h"
#include "platform/toolkit/Toolbar.h"

namespace app {

using platform::PictureSurface;
using platform::runEachStep;

// The band is built before m_, so the pointer target comes from the parameter, while the lambdas
// read m_ only when called later. They hold this, so the tool must stay at one address.
CropTool::CropTool(const Controls& controls)
    : band(capture::RubberBandHost{
          .lines = controls.lines,
          .picRectangle = controls.picRectangle,
          .gate = [this] { return CropArmed; },
          .crossPointerOnPress = &controls.Picture2,
          .scratchInTwips = true,
          .source = [this] { return m_.Picture2.Picture(); },
          .beforeRelease = [this] { disarm(); },
          .afterRelease = [this] { showSelection(); },
      }),
      m_(controls) {}

void CropTool::BeginCropSelection() {
    CropArmed = true;
    m_.Picture2.setMousePointer(PictureSurface::CrossPointer);
    m_.cropButton.setStyle(platform::ButtonStyle::Check);
    m_.cropButton.setValue(platform::ButtonValue::Pressed);
}

// Disarmed before the copy-out pumps events, so a press handled meanwhile is ignored.
void CropTool::disarm() {
    runEachStep(
        [&] {
            for (platform::LineShape* line : m_.lines) line->setVisible(false);
        },
        [&] { m_.Picture2.setMousePointer(PictureSurface::DefaultPointer); },
        [&] { m_.cropButton.setValue(platform::ButtonValue::Unpressed); },
        [&] { CropArmed = false; });
}

void CropTool::showSelection() {
    // The bars come last because their ranges are measured from the new picture's size.
    runEachStep([&] { m_.Picture2.setLeft(0); }, [&] { m_.Picture2.setTop(0); },
                [&] { m_.Picture2.setPicture({}); }, [&] { m_.Picture2.Cls(); },
                [&] { m_.Picture2.setPicture(m_.picRectangle.Image()); },
                [&] { m_.viewer.RefreshScrollBars(); });
}

}  // namespace app
