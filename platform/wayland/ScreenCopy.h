#pragma once

#include <chrono>
#include <optional>

#include "platform/core/PictureObject.h"

namespace platform::wayland {

enum class ScreenCopyProtocol { ExtImageCopyCapture, WlrScreencopy };

// The screen copy protocol the session's compositor offers: ext-image-copy-capture-v1
// before wlroots' screencopy; nullopt where it offers neither or gives no answer within
// the bound.
std::optional<ScreenCopyProtocol> offeredScreenCopyProtocol(std::chrono::milliseconds bound);

// Every output copied through the protocol into shared memory and composed into one
// picture (see composeOutputs), on a connection of its own. Throws PlatformError naming
// the reason when the compositor refuses, fails or does not answer within the bound.
PictureObject copyScreen(ScreenCopyProtocol protocol, std::chrono::milliseconds bound);

}  // namespace platform::wayland
