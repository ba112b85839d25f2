#pragma once

namespace platform {

// Whether this program may set where its top-level windows stand. A native Wayland
// client may not: the compositor places them and does not tell where.
bool windowsCanBePlaced();

}  // namespace platform
