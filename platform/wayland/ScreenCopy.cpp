/*
 * Copies every output of the session into one picture over a connection made for that call. The
 * outputs' places, transforms and names are collected first, then one of two capture protocols
 * runs: it asks for each output's buffer constraints, allocates shared memory to match, requests
 * the copies and waits for them all. Listeners only record what the compositor says in per-output
 * structs, and the copying functions wait until those structs satisfy a condition. The finished
 * buffers go to composeOutputs() together. One deadline bounds all the waiting, and a single
 * failed output fails the whole copy.
 */
#include "platform/wayland/ScreenCopy.h"

#include <wayland-client.h>

#include <QPoint>
#include <QRect>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "ext-image-capture-source-v1-client.h"
#include "ext-image-copy-capture-v1-client.h"
#include "platform/core/PlatformError.h"
#include "platform/wayland/CompositorConnection.h"
#include "platform/wayland/OutputComposition.h"
#include "platform/wayland/ShmBuffer.h"
#include "wlr-screencopy-unstable-v1-client.h"
#include "xdg-output-unstable-v1-client.h"

namespace platform::wayland {

namespace {

using Clock = std::chrono::steady_clock;

// What the compositor tells of one output.
struct Output {
    wl_output* output = nullptr;
    // Stays null where the compositor has no xdg-output manager.
    zxdg_output_v1* xdgOutput = nullptr;
    int scale = 1;
    int transform = WL_OUTPUT_TRANSFORM_NORMAL;
    QSize mode;       // the current mode, in device pixels as the output is built
    QPoint position;  // wl_output's, which wlroots leaves at 0,0
    std::optional<QPoint> logicalPosition;
    std::optional<QSize> logicalSize;
    QString name;  // xdg-output's, as Qt names the screen

    // xdg-output's place; without it, grim's guess from wl_output.
    QRect logical() const {
        // A 3840x2160 mode at scale 2 gives 1920x1080, and a quarter turn makes it 1080x1920. Odd
        // transforms are the ones with a 90 or 270 degree turn, flipped or not.
        QSize size(mode.width() / scale, mode.height() / scale);
        if (transform & 1) size.transpose();
        // Place and size fall back separately, so either may come from xdg-output while the other
        // is the guess.
        return {logicalPosition.value_or(position), logicalSize.value_or(size)};
    }
};

// The data pointer of each event is the Output it belongs to. The last two handlers stay empty:
// they serve version 4 events, and outputs are bound at 3 at most.
const wl_output_listener kOutputListener = {
    [](void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t,
       std::int32_t, const char*, const char*, std::int32_t transform) {
        auto* output = static_cast<Output*>(data);
        output->position = {x, y};
        output->transform = transform;
    },
    [](void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height,
       std::int32_t) {
        // An output may list several modes, and only the current one may set the size.
        if (flags & WL_OUTPUT_MODE_CURRENT) static_cast<Output*>(data)->mode = {width, height};
    },
    [](void*, wl_output*) {},
    [](void* data, wl_output*, std::int32_t factor) {
        // Kept at 1 or more because logical() divides by it.
        static_cast<Output*>(data)->scale = std::max(factor, 1);
    },
    [](void*, wl_output*, const char*) {},
    [](void*, wl_output*, const char*) {},
};

// The done event needs no handler, since the round trip in Desktop's constructor marks the point
// where the first descriptions are complete.
const zxdg_output_v1_listener kXdgOutputListener = {
    [](void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
        static_cast<Output*>(data)->logicalPosition = QPoint(x, y);
    },
    [](void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height) {
        static_cast<Output*>(data)->logicalSize = QSize(width, height);
    },
    [](void*, zxdg_output_v1*) {},
    [](void* data, zxdg_output_v1*, const char* name) {
        // Sent from version 2 of the protocol on; with an older manager the name stays empty.
        static_cast<Output*>(data)->name = QString::fromUtf8(name);
    },
    [](void*, zxdg_output_v1*, const char*) {},
};

// The session's outputs and their layout, on a connection of this program's own.
class Desktop {
public:
    // Outputs are bound before the xdg-output manager is looked up, because globals may be
    // announced in any order and each xdg-output is made from a wl_output. Binding does not
    // dispatch, so the list of globals holds still during the loop.
    explicit Desktop(Clock::time_point deadline) : m_connection(deadline) {
        for (const CompositorConnection::Global& global : m_connection.globals()) {
            if (global.interface != wl_output_interface.name) continue;
            // Held by pointer, so the address given to the listener stays good while the vector
            // grows.
            auto& output = m_outputs.emplace_back(std::make_unique<Output>());
            // Version 2 brings the scale; later ones nothing needed here.
            output->output =
                static_cast<wl_output*>(m_connection.bind(global, wl_output_interface, 3));
            wl_output_add_listener(output->output, &kOutputListener, output.get());
        }
        if (const auto* global = m_connection.find(zxdg_output_manager_v1_interface.name)) {
            m_xdgOutputs = static_cast<zxdg_output_manager_v1*>(
                m_connection.bind(*global, zxdg_output_manager_v1_interface, 2));
            for (auto& output : m_outputs) {
                output->xdgOutput =
                    zxdg_output_manager_v1_get_xdg_output(m_xdgOutputs, output->output);
                zxdg_output_v1_add_listener(output->xdgOutput, &kXdgOutputListener, output.get());
            }
        }
        // The requests above are all sent before the sync, so one round trip brings the answers to
        // both kinds of object.
        m_connection.roundTrip();
        if (m_outputs.empty()) throw PlatformError("the compositor shows no outputs");
    }

    // Runs before the members are destroyed, so the connection is still open for these requests.
    ~Desktop() {
        for (auto& output : m_outputs) {
            if (output->xdgOutput) zxdg_output_v1_destroy(output->xdgOutput);
            // From version 3 on, release tells the compositor that the output is no longer used;
            // at lower versions only the local object can be dropped.
            if (wl_output_get_version(output->output) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
                wl_output_release(output->output);
            else
                wl_output_destroy(output->output);
        }
        if (m_xdgOutputs) zxdg_output_manager_v1_destroy(m_xdgOutputs);
    }
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    CompositorConnection& connection() { return m_connection; }
    const std::vector<std::unique_ptr<Output>>& outputs() const { return m_outputs; }

    // Bound at the first call and kept, so the reference is good as long as the Desktop lives.
    wl_shm& shm() {
        if (!m_shm) {
            const auto* global = m_connection.find(wl_shm_interface.name);
            if (!global) throw PlatformError("the compositor offers no shared memory");
            m_shm.reset(static_cast<wl_shm*>(m_connection.bind(*global, wl_shm_interface, 1)));
        }
        return *m_shm;
    }

private:
    // Declared first and so destroyed last: m_shm must be released while the display is still
    // connected.
    CompositorConnection m_connection;
    std::vector<std::unique_ptr<Output>> m_outputs;
    zxdg_output_manager_v1* m_xdgOutputs = nullptr;
    std::unique_ptr<wl_shm, decltype(&wl_shm_destroy)> m_shm{nullptr, &wl_shm_destroy};
};

// One output's frame through wlroots' screencopy.
struct WlrFrame {
    const Output* output = nullptr;
    zwlr_screencopy_frame_v1* frame = nullptr;
    std::uint32_t format = 0;
    QSize size;
    int stride = 0;
    // Set by the shared memory buffer event, which fills in format, size and stride at the same
    // time.
    bool shmOffered = false;
    // Ends the list of buffer kinds; the event exists from version 3 on.
    bool everyBufferTold = false;
    bool yInverted = false;
    bool copied = false;
    bool failed = false;
    std::unique_ptr<ShmBuffer> buffer;

    // The body runs before the members go, so the frame object is destroyed ahead of the buffer it
    // copies into.
    ~WlrFrame() {
        if (frame) zwlr_screencopy_frame_v1_destroy(frame);
    }
};

// Handlers only note what happened; the waits in copyWithWlrScreencopy() test these fields after
// each dispatch. The dmabuf and damage events are ignored.
const zwlr_screencopy_frame_v1_listener kWlrFrameListener = {
    [](void* data, zwlr_screencopy_frame_v1*, std::uint32_t format, std::uint32_t width,
       std::uint32_t height, std::uint32_t stride) {
        auto* frame = static_cast<WlrFrame*>(data);
        frame->format = format;
        // The protocol's sizes are unsigned: 4294967295 becomes 2147483647 here instead of a
        // negative int.
        frame->size = QSize(int(std::min<std::uint32_t>(width, INT32_MAX)),
                            int(std::min<std::uint32_t>(height, INT32_MAX)));
        frame->stride = int(std::min<std::uint32_t>(stride, INT32_MAX));
        frame->shmOffered = true;
    },
    [](void* data, zwlr_screencopy_frame_v1*, std::uint32_t flags) {
        static_cast<WlrFrame*>(data)->yInverted = flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT;
    },
    [](void* data, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t) {
        static_cast<WlrFrame*>(data)->copied = true;
    },
    [](void* data, zwlr_screencopy_frame_v1*) { static_cast<WlrFrame*>(data)->failed = true; },
    [](void*, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t,
       std::uint32_t) {},
    [](void*, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t) {},
    [](void* data, zwlr_screencopy_frame_v1*) {
        static_cast<WlrFrame*>(data)->everyBufferTold = true;
    },
};

// Works in two waits: first until each frame has told its buffer, then until each has been copied.
// The frames and the manager are locals, so they are gone before the caller's Desktop closes the
// connection.
PictureObject copyWithWlrScreencopy(Desktop& desktop) {
    CompositorConnection& connection = desktop.connection();
    const auto* global = connection.find(zwlr_screencopy_manager_v1_interface.name);
    if (!global) throw PlatformError("the compositor no longer offers wlroots' screencopy");
    const std::unique_ptr<zwlr_screencopy_manager_v1, decltype(&zwlr_screencopy_manager_v1_destroy)>
        manager(static_cast<zwlr_screencopy_manager_v1*>(
                    connection.bind(*global, zwlr_screencopy_manager_v1_interface, 3)),
                &zwlr_screencopy_manager_v1_destroy);
    // Up to version 2 the one buffer event tells the buffer; version 3 ends the list.
    const bool listEnds = zwlr_screencopy_manager_v1_get_version(manager.get()) >= 3;
    // Fetched before any capture is requested, so a compositor without shared memory fails early.
    wl_shm& shm = desktop.shm();

    // Every output at once: the compositor copies them in the same frame.
    std::vector<std::unique_ptr<WlrFrame>> frames;
    for (const auto& output : desktop.outputs()) {
        auto& frame = frames.emplace_back(std::make_unique<WlrFrame>());
        frame->output = output.get();
        // The 0 leaves the mouse pointer out of the copy.
        frame->frame = zwlr_screencopy_manager_v1_capture_output(manager.get(), 0, output->output);
        zwlr_screencopy_frame_v1_add_listener(frame->frame, &kWlrFrameListener, frame.get());
    }
    // A failed frame counts as settled, because no further event would come for it and the wait
    // would otherwise run to the deadline. Each wait is therefore followed by throwIfFailed().
    const auto all = [&frames](auto holds) {
        return std::all_of(frames.begin(), frames.end(),
                           [&](const auto& frame) { return frame->failed || holds(*frame); });
    };
    const auto throwIfFailed = [&frames] {
        if (std::any_of(frames.begin(), frames.end(),
                        [](const auto& frame) { return frame->failed; }))
            throw PlatformError("the compositor failed to copy an output");
    };
    connection.dispatchUntil([&] {
        return all([&](const WlrFrame& frame) {
            return listEnds ? frame.everyBufferTold : frame.shmOffered;
        });
    });
    throwIfFailed();
    for (auto& frame : frames) {
        // With version 3 the list can end without a shared memory entry, for instance when only
        // dmabuf was offered.
        if (!frame->shmOffered)
            throw PlatformError("the compositor copies outputs into no shared memory");
        // Format, size and stride are taken exactly as told, since the compositor refuses a buffer
        // that differs.
        frame->buffer = std::make_unique<ShmBuffer>(shm, frame->format, frame->size.width(),
                                                    frame->size.height(), frame->stride);
        zwlr_screencopy_frame_v1_copy(frame->frame, frame->buffer->buffer());
    }
    // The copy requests are still queued on the client side here; the wait flushes them.
    connection.dispatchUntil(
        [&] { return all([](const WlrFrame& frame) { return frame.copied; }); });
    throwIfFailed();

    // These entries point into the frames' buffers, which live until this function returns and so
    // outlast the composing.
    std::vector<OutputFrame> copies;
    for (const auto& frame : frames) {
        copies.push_back({frame->buffer->pixels(), frame->format, frame->size.width(),
                          frame->size.height(), frame->stride, frame->yInverted,
                          frame->output->transform, frame->output->logical(), frame->output->name});
    }
    return composeOutputs(copies);
}

// One output's capture through ext-image-copy-capture.
struct ExtCapture {
    // Borrowed from the Desktop, which must outlive the capture.
    const Output* output = nullptr;
    ext_image_capture_source_v1* source = nullptr;
    ext_image_copy_capture_session_v1* session = nullptr;
    ext_image_copy_capture_frame_v1* frame = nullptr;
    QSize size;
    // Empty until the session offers a format this program knows.
    std::optional<std::uint32_t> format;
    bool constraintsTold = false;
    bool stopped = false;
    // Replaced by the transform the frame itself reports; the ext path composes with this one and
    // not with the output's.
    int transform = WL_OUTPUT_TRANSFORM_NORMAL;
    bool copied = false;
    bool failed = false;
    std::unique_ptr<ShmBuffer> buffer;

    // Children go before what they were made from: frame, session, source. The buffer follows as a
    // member, after the frame that uses it.
    ~ExtCapture() {
        if (frame) ext_image_copy_capture_frame_v1_destroy(frame);
        if (session) ext_image_copy_capture_session_v1_destroy(session);
        if (source) ext_image_capture_source_v1_destroy(source);
    }
};

// The formats copied straight into the picture first, then any other this program knows.
int formatPreference(std::uint32_t format) {
    // Lower is better, and 3 marks a format that must not be chosen.
    if (format == WL_SHM_FORMAT_XRGB8888) return 0;
    if (format == WL_SHM_FORMAT_ARGB8888) return 1;
    return shmBytesPerPixel(format) > 0 ? 2 : 3;
}

const ext_image_copy_capture_session_v1_listener kExtSessionListener = {
    [](void* data, ext_image_copy_capture_session_v1*, std::uint32_t width, std::uint32_t height) {
        static_cast<ExtCapture*>(data)->size =
            QSize(int(std::min<std::uint32_t>(width, INT32_MAX)),
                  int(std::min<std::uint32_t>(height, INT32_MAX)));
    },
    [](void* data, ext_image_copy_capture_session_v1*, std::uint32_t format) {
        auto* capture = static_cast<ExtCapture*>(data);
        const int preference = formatPreference(format);
        // Offers of XBGR8888, ARGB8888 and XRGB8888 rank 2, 1 and 0, so each replaces the one
        // before. Among equal ranks the first offer stays, and an unknown format is not stored.
        if (preference < 3 && (!capture->format || preference < formatPreference(*capture->format)))
            capture->format = format;
    },
    [](void*, ext_image_copy_capture_session_v1*, wl_array*) {},
    [](void*, ext_image_copy_capture_session_v1*, std::uint32_t, wl_array*) {},
    [](void* data, ext_image_copy_capture_session_v1*) {
        // Marks the end of one batch of constraints; size and format are complete only from here
        // on.
        static_cast<ExtCapture*>(data)->constraintsTold = true;
    },
    [](void* data, ext_image_copy_capture_session_v1*) {
        static_cast<ExtCapture*>(data)->stopped = true;
    },
};

// Damage and presentation time are not needed, and the reason for a failure is dropped: the caller
// learns only that the copy failed.
const ext_image_copy_capture_frame_v1_listener kExtFrameListener = {
    [](void* data, ext_image_copy_capture_frame_v1*, std::uint32_t transform) {
        static_cast<ExtCapture*>(data)->transform = int(transform);
    },
    [](void*, ext_image_copy_capture_frame_v1*, std::int32_t, std::int32_t, std::int32_t,
       std::int32_t) {},
    [](void*, ext_image_copy_capture_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t) {},
    [](void* data, ext_image_copy_capture_frame_v1*) {
        static_cast<ExtCapture*>(data)->copied = true;
    },
    [](void* data, ext_image_copy_capture_frame_v1*, std::uint32_t) {
        static_cast<ExtCapture*>(data)->failed = true;
    },
};

// Unlike wlroots' screencopy, this needs two managers, one to name an output as a source and one
// to copy from it. A session first tells its constraints, then a frame made from it does the copy.
PictureObject copyWithExtImageCopyCapture(Desktop& desktop) {
    CompositorConnection& connection = desktop.connection();
    const auto* sourcesGlobal =
        connection.find(ext_output_image_capture_source_manager_v1_interface.name);
    const auto* copiesGlobal = connection.find(ext_image_copy_capture_manager_v1_interface.name);
    // Both were found on an earlier connection, if offeredScreenCopyProtocol() chose this path,
    // and may have gone since.
    if (!sourcesGlobal || !copiesGlobal)
        throw PlatformError("the compositor no longer offers ext-image-copy-capture");
    const std::unique_ptr<ext_output_image_capture_source_manager_v1,
                          decltype(&ext_output_image_capture_source_manager_v1_destroy)>
        sources(static_cast<ext_output_image_capture_source_manager_v1*>(connection.bind(
                    *sourcesGlobal, ext_output_image_capture_source_manager_v1_interface, 1)),
                &ext_output_image_capture_source_manager_v1_destroy);
    const std::unique_ptr<ext_image_copy_capture_manager_v1,
                          decltype(&ext_image_copy_capture_manager_v1_destroy)>
        copies(static_cast<ext_image_copy_capture_manager_v1*>(
                   connection.bind(*copiesGlobal, ext_image_copy_capture_manager_v1_interface, 1)),
               &ext_image_copy_capture_manager_v1_destroy);
    wl_shm& shm = desktop.shm();

    std::vector<std::unique_ptr<ExtCapture>> captures;
    for (const auto& output : desktop.outputs()) {
        auto& capture = captures.emplace_back(std::make_unique<ExtCapture>());
        capture->output = output.get();
        capture->source =
            ext_output_image_capture_source_manager_v1_create_source(sources.get(), output->output);
        // No options are set, so the mouse pointer is not painted into the copy.
        capture->session =
            ext_image_copy_capture_manager_v1_create_session(copies.get(), capture->source, 0);
        ext_image_copy_capture_session_v1_add_listener(capture->session, &kExtSessionListener,
                                                       capture.get());
    }
    // Has no exception for failures, so each condition names the ways a capture can end by itself.
    const auto all = [&captures](auto holds) {
        return std::all_of(captures.begin(), captures.end(),
                           [&](const auto& capture) { return holds(*capture); });
    };
    // A stopped session may never finish its constraints, so stopping also ends the wait.
    connection.dispatchUntil(
        [&] { return all([](const ExtCapture& c) { return c.stopped || c.constraintsTold; }); });
    for (auto& capture : captures) {
        if (capture->stopped) throw PlatformError("the compositor stopped copying an output");
        // No format here means that shared memory was not offered, or only in formats this program
        // cannot read.
        if (!capture->format)
            throw PlatformError("the compositor copies outputs into no shared memory it knows");
        // At least 2, since only known formats are stored, so the division below cannot be by
        // zero.
        const int bytes = shmBytesPerPixel(*capture->format);
        // Keeps the stride within an int: at 4 bytes a pixel the widest row allowed is 536870911
        // pixels.
        if (capture->size.width() > INT32_MAX / bytes)
            throw PlatformError("the compositor asks for a buffer of an impossible size");
        // The protocol tells no stride, so rows are packed: 1920 pixels of 4 bytes take 7680.
        capture->buffer =
            std::make_unique<ShmBuffer>(shm, *capture->format, capture->size.width(),
                                        capture->size.height(), capture->size.width() * bytes);
        capture->frame = ext_image_copy_capture_session_v1_create_frame(capture->session);
        // The listener is in place before the capture is requested, so no answer to it is missed.
        ext_image_copy_capture_frame_v1_add_listener(capture->frame, &kExtFrameListener,
                                                     capture.get());
        // The protocol wants the buffer attached before the capture request.
        ext_image_copy_capture_frame_v1_attach_buffer(capture->frame, capture->buffer->buffer());
        // The buffer is new and holds no earlier frame, so all of it is marked as needing to be
        // written.
        ext_image_copy_capture_frame_v1_damage_buffer(capture->frame, 0, 0, capture->size.width(),
                                                      capture->size.height());
        ext_image_copy_capture_frame_v1_capture(capture->frame);
    }
    connection.dispatchUntil(
        [&] { return all([](const ExtCapture& c) { return c.copied || c.failed; }); });
    // After the wait each capture has either copied or failed, so one that has not copied has
    // failed.
    if (!all([](const ExtCapture& c) { return c.copied; }))
        throw PlatformError("the compositor failed to copy an output");

    std::vector<OutputFrame> copiesMade;
    for (const auto& capture : captures) {
        const ShmBuffer& buffer = *capture->buffer;
        // The false stands for rows that run top down; this protocol has no flag for inverted
        // ones. Size and stride come from the buffer, which was made from the constraints, so
        // constraints sent later cannot mismatch the pixels.
        copiesMade.push_back({buffer.pixels(), buffer.format(), buffer.width(), buffer.height(),
                              buffer.stride(), false, capture->transform,
                              capture->output->logical(), capture->output->name});
    }
    return composeOutputs(copiesMade);
}

// Turns a bound into a fixed moment once, so successive waits use up the same time instead of each
// starting afresh.
Clock::time_point after(std::chrono::milliseconds bound) { return Clock::now() + bound; }

}  // namespace

// Only looks at the list of globals and copies nothing. A failed or late connection counts as no
// protocol, so callers get nullopt and no PlatformError.
std::optional<ScreenCopyProtocol> offeredScreenCopyProtocol(std::chrono::milliseconds bound) {
    try {
        const CompositorConnection connection(after(bound));
        // Tried first, so it wins where both protocols are offered. One of its two managers alone
        // is not enough, and the check then moves on to wlroots' screencopy.
        if (connection.find(ext_output_image_capture_source_manager_v1_interface.name) &&
            connection.find(ext_image_copy_capture_manager_v1_interface.name))
            return ScreenCopyProtocol::ExtImageCopyCapture;
        if (connection.find(zwlr_screencopy_manager_v1_interface.name))
            return ScreenCopyProtocol::WlrScreencopy;
    } catch (const PlatformError&) {
    }
    return std::nullopt;
}

PictureObject copyScreen(ScreenCopyProtocol protocol, std::chrono::milliseconds bound) {
    // Opens a connection of its own, so the copying functions look their globals up again. The
    // bound covers connecting, listing the outputs and waiting for the copies together.
    Desktop desktop(after(bound));
    switch (protocol) {
        case ScreenCopyProtocol::WlrScreencopy:
            return copyWithWlrScreencopy(desktop);
        case ScreenCopyProtocol::ExtImageCopyCapture:
            return copyWithExtImageCopyCapture(desktop);
    }
    // Reached only with a value outside the enumerators handled above.
    throw PlatformError("no such screen copy protocol");
}

}  // namespace platform::wayland
