/*
 * Asks once which copy protocol the compositor offers and builds the grabber and copyDesktop() on
 * that stored answer. In the grabber, BitBlt goes through GrabDesktop, which waits for the
 * compositor and calls takeDesktop; there the first failed copy switches the object to the portal.
 * copyDesktop() shares only the stored answer: it neither waits nor switches, and its errors reach
 * the caller.
 */
#include "platform/grab/ScreenCopyGrabber.h"

#include <cstdio>
#include <optional>

#include "platform/core/DesktopLayout.h"
#include "platform/core/PlatformError.h"
#include "platform/core/Screen.h"
#include "platform/grab/CompositorFrame.h"
#include "platform/grab/QtScreenLayout.h"
#include "platform/grab/ScreenshotPortal.h"
#include "platform/wayland/ScreenCopy.h"

namespace platform {

namespace {

using wayland::copyScreen;
using wayland::offeredScreenCopyProtocol;
using wayland::ScreenCopyProtocol;

// A copy takes a frame or two; far longer means the compositor is stuck, and the portal
// may still answer.
constexpr std::chrono::seconds kCopyBound(3);
// Bounds the question for a protocol, which the first caller of offeredOnce() may have to wait
// out.
constexpr std::chrono::seconds kProbeBound(2);

// The static is filled by the first call that returns and then kept, an empty answer too, so a
// compositor that offered nothing is not asked again.
std::optional<ScreenCopyProtocol> offeredOnce() {
    static const std::optional<ScreenCopyProtocol> offered = offeredScreenCopyProtocol(kProbeBound);
    return offered;
}

class ScreenCopyGrabber final : public TrueColourScreenGrabber {
public:
    explicit ScreenCopyGrabber(ScreenCopyProtocol protocol) : m_protocol(protocol) {}

    QImage BitBlt(WindowHandle window, bool, int left, int top, int width, int height) override {
        if (window != 0) throw PlatformError("On Wayland only the whole screen can be grabbed");
        if (width <= 0 || height <= 0) throw PlatformError("An image needs a positive size");
        // GrabDesktop already waits for the compositor, so there is no Sync here.
        return cutAtProgramPixels(GrabDesktop().image(), QRect(left, top, width, height),
                                  Screen::PixelWidth());
    }

    PictureObject GrabDesktop() override {
        if (programHasWindows()) Sync();
        return takeDesktop();
    }

    void Sync() override { waitForCompositorFrame(); }

    // Follows the switch: after a failed copy the name is the portal's, though m_protocol is
    // unchanged.
    QString BackendName() const override {
        if (m_portalTakesOver) return QStringLiteral("portal");
        return m_protocol == ScreenCopyProtocol::WlrScreencopy
                   ? QStringLiteral("wlr-screencopy")
                   : QStringLiteral("ext-image-copy-capture");
    }

private:
    PictureObject takeDesktop() {
        if (m_portalTakesOver) return portalPicture();
        try {
            return copyScreen(m_protocol, kCopyBound);
        } catch (const PlatformError& error) {
            std::fprintf(stderr,
                         "Copying the screen through the compositor failed (%s): the "
                         "screenshot portal takes the pictures from now on.\n",
                         error.what());
            // Set before the portal is asked, so the switch holds even if that picture throws;
            // nothing sets it back.
            m_portalTakesOver = true;
            return portalPicture();
        }
    }

    static PictureObject portalPicture() {
        QImage picture = takePortalScreenshot();
        DesktopLayout layout = layoutOfQtScreens(picture.size());
        return PictureObject(std::move(picture), std::move(layout));
    }

    ScreenCopyProtocol m_protocol;
    bool m_portalTakesOver = false;
};

}  // namespace

bool screenCopyOffered() { return offeredOnce().has_value(); }

std::unique_ptr<ScreenGrabber> makeScreenCopyGrabber() {
    const auto offered = offeredOnce();
    return offered ? std::make_unique<ScreenCopyGrabber>(*offered) : nullptr;
}

PictureObject copyDesktop() {
    const auto offered = offeredOnce();
    if (!offered) throw PlatformError("the compositor offers no screen copy");
    return copyScreen(*offered, kCopyBound);
}

}  // namespace platform
