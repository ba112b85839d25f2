#include "platform/x11/ClipboardManager.h"

#include <cstring>

#include "platform/x11/XcbConnection.h"
#include "platform/x11/XcbReply.h"

namespace platform::x11 {

bool X11ClipboardManager::runs() {
    const std::shared_ptr<XcbConnection> connection = XcbConnection::ofQt();
    if (!connection) return false;
    xcb_connection_t* c = connection->get();
    static const char kName[] = "CLIPBOARD_MANAGER";
    xcb_generic_error_t* error = nullptr;
    const auto atom = requireReply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(kName), kName), &error), &error,
        "InternAtom");
    const auto owner = requireReply(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), &error), &error,
        "GetSelectionOwner");
    return owner->owner != XCB_NONE;
}

}  // namespace platform::x11
