#include "ImageViewer.h"

#include <optional>

#include "platform/core/FailureKinds.h"
#include "platform/core/Screen.h"
#include "platform/toolkit/PictureSurface.h"
#include "platform/toolkit/ScrollBar16.h"
#include "platform/toolkit/Toolbar.h"

namespace app {

using platform::runEachStep;
using platform::Screen::TwipsPerPixelX;
using platform::Screen::TwipsPerPixelY;

namespace {

// Where a bar value puts the image: at 0 for value 0, the far-end formula at Max, and
// four pixels beyond the value between; between the ends nothing moves while the image
// fits the viewport.
std::optional<float> imageOffset(const platform::ScrollBar16& bar, int imagePixels,
                                 float viewportTwips, float twipsPerPixel,
                                 std::int32_t twipsPerUnit, float farEndPixels) {
    const int value = bar.Value();
    const auto image = static_cast<float>(imagePixels);
    if (value == 0) return 0.0f;
    if (value == bar.Max()) return -(image - viewportTwips / twipsPerPixel + farEndPixels);
    if (image * twipsPerPixel > viewportTwips)
        return -(static_cast<float>(value) * static_cast<float>(twipsPerUnit) / twipsPerPixel + 4);
    return std::nullopt;
}

// Picture2 measures whole pixels.
int imagePixels(float size) { return static_cast<int>(size); }

}  // namespace

namespace {

// The resize logic keeps the window at least this large (twips).
constexpr float kMinimumWidth = 3000;
constexpr float kMinimumHeight = 2000;

}  // namespace

ImageViewer::ImageViewer(const Controls& controls) : m_controls(controls) {
    // So a drag by the user stops there instead of jumping back on release.
    m_controls.window.setMinimumOuterSize(kMinimumWidth, kMinimumHeight);
}

void ImageViewer::Form_Resize() {
    runEachStep(
        [&] {
            if (m_controls.window.Width() < kMinimumWidth) m_controls.window.setWidth(4000);
        },
        [&] {
            if (m_controls.window.Height() < kMinimumHeight)
                m_controls.window.setHeight(kMinimumHeight);
        },
        [&] { LayoutViewer(); }, [&] { RefreshScrollBars(); });
}

void ImageViewer::Form_Activate() { RefreshScrollBars(); }

void ImageViewer::LayoutViewer() {
    auto& Picture1 = m_controls.Picture1;
    auto& VScroll1 = m_controls.VScroll1;
    auto& HScroll1 = m_controls.HScroll1;
    const float width = m_controls.window.Width();
    const float height = m_controls.window.Height();

    if (VScroll1.Visible())
        Picture1.setWidth(width - VScroll1.Width() - 150 - Picture1.Left());
    else
        Picture1.setWidth(width - 120 - Picture1.Left());
    // Only the layout with the horizontal bar subtracts the toolbar, and 10 where the
    // other subtracts 150.
    if (HScroll1.Visible())
        Picture1.setHeight((height - Picture1.Top()) - m_controls.Toolbar1.Height() -
                           HScroll1.Height() - 400 - 10);
    else
        Picture1.setHeight(height - Picture1.Top() - HScroll1.Height() - 400 - 150);

    VScroll1.setLeft(Picture1.Width() + Picture1.Left());
    VScroll1.setHeight(Picture1.Height());
    VScroll1.setTop(Picture1.Top());
    VScroll1.setValue(0);

    HScroll1.setTop(Picture1.Height() + Picture1.Top());
    HScroll1.setWidth(Picture1.Width());
    HScroll1.setValue(0);
    HScroll1.setLeft(Picture1.Left());

    m_controls.Picture2.setLeft(0);
    m_controls.Picture2.setTop(0);
}

bool ImageViewer::refreshBar(platform::ScrollBar16& bar, int imagePixels, float twipsPerPixel,
                             float viewportTwips, std::int32_t& twipsPerUnit) {
    bool visibilityChanged = false;
    ScrollRange range;
    runEachStep(
        [&] {
            bar.setValue(0);
            bar.setMin(0);
        },
        [&] {
            range = computeScrollRange(imagePixels, twipsPerPixel, viewportTwips);
            bar.setMax(range.max);
            twipsPerUnit = range.twipsPerUnit;
        },
        [&] {
            // The steps follow the bar's Max, whatever the step before achieved.
            range.max = static_cast<std::int16_t>(bar.Max());
            setScrollSteps(range);
            bar.setSmallChange(range.smallChange);
            bar.setLargeChange(range.largeChange);
        },
        [&] {
            const bool wanted = bar.Max() > 0;
            if (bar.Visible() != wanted) {
                visibilityChanged = true;
                bar.setVisible(wanted);
            }
        },
        [&] { bar.Refresh(); });
    return visibilityChanged;
}

void ImageViewer::RefreshScrollBars() {
    const auto& Picture2 = m_controls.Picture2;
    const bool verticalChanged =
        refreshBar(m_controls.VScroll1, imagePixels(Picture2.Height()), TwipsPerPixelY(),
                   m_controls.Picture1.Height(), m_vertical);
    const bool horizontalChanged =
        refreshBar(m_controls.HScroll1, imagePixels(Picture2.Width()), TwipsPerPixelX(),
                   m_controls.Picture1.Width(), m_horizontal);
    restoreFocus();
    // The ranges stay those computed for the viewport before this layout.
    if (verticalChanged || horizontalChanged) platform::skipOnFailure([&] { LayoutViewer(); });
}

void ImageViewer::restoreFocus() {
    if (!m_controls.Picture1.isVisible()) return;
    QWidget* remembered = nullptr;
    runEachStep(
        [&] {
            remembered = m_controls.window.ActiveControl();
            if (!remembered) throw platform::PlatformError("No active control");
        },
        [&] { m_controls.Picture1.SetFocus(); },
        [&] {
            // A scroll bar that had the focus loses it to the viewport.
            if (remembered && remembered != &m_controls.HScroll1 &&
                remembered != &m_controls.VScroll1)
                remembered->setFocus(Qt::OtherFocusReason);
        });
}

void ImageViewer::VScroll1_Change() {
    if (const auto top = imageOffset(m_controls.VScroll1, imagePixels(m_controls.Picture2.Height()),
                                     m_controls.Picture1.Height(), TwipsPerPixelY(), m_vertical, 4))
        m_controls.Picture2.setTop(*top);
}

void ImageViewer::HScroll1_Change() {
    if (const auto left =
            imageOffset(m_controls.HScroll1, imagePixels(m_controls.Picture2.Width()),
                        m_controls.Picture1.Width(), TwipsPerPixelX(), m_horizontal, 5))
        m_controls.Picture2.setLeft(*left);
}

}  // namespace app
