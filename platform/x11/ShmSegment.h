#pragma once

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <QtGlobal>
#include <cstddef>
#include <memory>

namespace platform::x11 {

class XcbConnection;

// A System V shared-memory block that this process and the X server both have mapped.
// It is marked for removal as soon as it is mapped, so nothing outlives the process.
class ShmSegment {
public:
    // Throws PlatformError when the block cannot be made or the server cannot attach it.
    ShmSegment(std::shared_ptr<XcbConnection> connection, std::size_t size);
    ShmSegment(const ShmSegment&) = delete;
    ShmSegment& operator=(const ShmSegment&) = delete;
    ~ShmSegment();

    uchar* data() const { return m_memory.get(); }
    std::size_t size() const { return m_size; }
    xcb_shm_seg_t id() const { return m_id; }

private:
    struct Unmap {
        void operator()(uchar* memory) const noexcept;
    };

    std::shared_ptr<XcbConnection> m_connection;
    std::size_t m_size;
    std::unique_ptr<uchar, Unmap> m_memory;
    xcb_shm_seg_t m_id = 0;
};

}  // namespace platform::x11
