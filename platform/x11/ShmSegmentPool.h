#pragma once

#include <QImage>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/x11/ShmSegment.h"

namespace platform::x11 {

// Shared-memory segments for screen grabs. A grab lands straight in a segment and the
// returned image uses that same memory; when the image's last copy goes, the segment
// comes back here, so repeated captures reuse mapped, warm pages instead of a fresh
// multi-megabyte block each time. At most kMaxIdle segments wait here, all of the size
// last asked for, so memory does not grow over repeated captures.
class ShmSegmentPool : public std::enable_shared_from_this<ShmSegmentPool> {
public:
    explicit ShmSegmentPool(std::shared_ptr<XcbConnection> connection);
    ~ShmSegmentPool();

    // Makes a segment of this size on a thread of its own, touches every page and hands it
    // to fill() (which may throw PlatformError) for the server to map it as well, so the
    // first grab finds its memory there instead of the server faulting in a fresh block
    // while the user waits. Until then take() waits for it; a failure leaves nothing.
    void prepare(std::size_t size, std::function<void(const ShmSegment&)> fill);

    // An idle segment of exactly this size, or a new one. Throws PlatformError.
    std::unique_ptr<ShmSegment> take(std::size_t size);
    // An image over the segment's memory; the segment returns here with its last copy.
    // Throws PlatformError (and frees the segment) when the image cannot be made.
    QImage wrap(std::unique_ptr<ShmSegment> segment, int width, int height, qsizetype bytesPerLine,
                QImage::Format format);
    void giveBack(std::unique_ptr<ShmSegment> segment);
    // The grabber is gone: idle segments are freed now, images' segments when they go.
    void close();

    static constexpr std::size_t kMaxIdle = 2;

private:
    void waitForPreparation();

    std::shared_ptr<XcbConnection> m_connection;
    std::mutex m_preparationMutex;
    std::thread m_preparation;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<ShmSegment>> m_idle;
    bool m_closed = false;
};

}  // namespace platform::x11
