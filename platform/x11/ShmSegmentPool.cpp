/*
 * Lends shared-memory segments to images and takes them back for reuse. A segment goes from take()
 * through wrap() into an image, whose cleanup calls giveBack(). One mutex guards the preparation
 * thread's handle, the other the idle list and the closed flag; the thread itself needs only the
 * second, so it can be joined while the first is held.
 */
#include "platform/x11/ShmSegmentPool.h"

#include <algorithm>
#include <cstring>

#include "platform/core/PlatformError.h"

namespace platform::x11 {

namespace {

// What an image's cleanup needs to hand its segment back.
struct Lease {
    // Keeps the pool alive while an image still uses one of its segments.
    std::shared_ptr<ShmSegmentPool> pool;
    std::unique_ptr<ShmSegment> segment;
};

void endLease(void* info) {
    const std::unique_ptr<Lease> lease(static_cast<Lease*>(info));
    lease->pool->giveBack(std::move(lease->segment));
}

}  // namespace

ShmSegmentPool::ShmSegmentPool(std::shared_ptr<XcbConnection> connection)
    : m_connection(std::move(connection)) {}

// The thread uses this object, and destroying a std::thread that is still joinable would end the
// program.
ShmSegmentPool::~ShmSegmentPool() { waitForPreparation(); }

void ShmSegmentPool::prepare(std::size_t size, std::function<void(const ShmSegment&)> fill) {
    const std::lock_guard lock(m_preparationMutex);
    // A finished thread stays joinable until joined, so further calls do nothing until take() or
    // close() has collected it.
    if (m_preparation.joinable()) return;
    m_preparation = std::thread([this, size, fill = std::move(fill)] {
        try {
            auto segment = std::make_unique<ShmSegment>(m_connection, size);
            std::memset(segment->data(), 0, segment->size());
            fill(*segment);
            giveBack(std::move(segment));
        } catch (const PlatformError&) {
            // The grab makes its segment when it needs one, as without preparation.
        }
    });
}

void ShmSegmentPool::waitForPreparation() {
    const std::lock_guard lock(m_preparationMutex);
    if (m_preparation.joinable()) m_preparation.join();
}

std::unique_ptr<ShmSegment> ShmSegmentPool::take(std::size_t size) {
    waitForPreparation();
    // Declared outside the locked block, so the old segments are detached without holding up other
    // threads.
    std::vector<std::unique_ptr<ShmSegment>> stale;
    {
        const std::lock_guard lock(m_mutex);
        const auto fitting =
            std::find_if(m_idle.begin(), m_idle.end(),
                         [size](const auto& segment) { return segment->size() == size; });
        if (fitting != m_idle.end()) {
            std::unique_ptr<ShmSegment> segment = std::move(*fitting);
            m_idle.erase(fitting);
            return segment;
        }
        // The screen size changed: segments of the old size would only sit here.
        stale.swap(m_idle);
    }
    // Freed before the new segment is made, so old and new sizes do not add up in memory.
    stale.clear();
    return std::make_unique<ShmSegment>(m_connection, size);
}

QImage ShmSegmentPool::wrap(std::unique_ptr<ShmSegment> segment, int width, int height,
                            qsizetype bytesPerLine, QImage::Format format) {
    uchar* data = segment->data();
    // shared_from_this() needs the pool to be owned by a shared_ptr.
    auto lease = std::make_unique<Lease>(Lease{shared_from_this(), std::move(segment)});
    QImage image(data, width, height, bytesPerLine, format, endLease, lease.get());
    if (image.isNull()) {
        // A null image never took over the lease, so its cleanup will not return the segment.
        giveBack(std::move(lease->segment));
        throw PlatformError("Cannot make an image of the grabbed pixels");
    }
    lease.release();  // the image's cleanup owns it now
    return image;
}

void ShmSegmentPool::giveBack(std::unique_ptr<ShmSegment> segment) {
    const std::lock_guard lock(m_mutex);
    if (m_closed || m_idle.size() >= kMaxIdle) return;  // the segment is freed on the way out
    m_idle.push_back(std::move(segment));
}

void ShmSegmentPool::close() {
    waitForPreparation();
    // Declared before the lock and so destroyed after it: the segments are freed with the mutex
    // released.
    std::vector<std::unique_ptr<ShmSegment>> idle;
    const std::lock_guard lock(m_mutex);
    m_closed = true;
    idle.swap(m_idle);
}

}  // namespace platform::x11
