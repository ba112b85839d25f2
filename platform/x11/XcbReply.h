#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/core/PlatformError.h"

namespace platform::x11 {

// xcb hands replies and errors over as malloc'ed blocks.
struct FreeDeleter {
    void operator()(void* block) const noexcept { std::free(block); }
};
template <typename T>
using XcbReply = std::unique_ptr<T, FreeDeleter>;

// Takes ownership of a reply and its error; throws when the request failed.
// Pass the error's address so it is read only after the reply call has run.
template <typename Reply>
XcbReply<Reply> requireReply(Reply* reply, xcb_generic_error_t** error, const char* request) {
    XcbReply<Reply> ownedReply(reply);
    const XcbReply<xcb_generic_error_t> ownedError(*error);
    if (ownedError) {
        throw PlatformError(std::string(request) + " failed with X error " +
                            std::to_string(ownedError->error_code));
    }
    if (!ownedReply) throw PlatformError(std::string(request) + " got no reply");
    return ownedReply;
}

// Waits for a checked request without a reply; throws when it failed.
inline void requireSuccess(xcb_connection_t* connection, xcb_void_cookie_t cookie,
                           const char* request) {
    const XcbReply<xcb_generic_error_t> error(xcb_request_check(connection, cookie));
    if (error) {
        throw PlatformError(std::string(request) + " failed with X error " +
                            std::to_string(error->error_code));
    }
}

}  // namespace platform::x11
