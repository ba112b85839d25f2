/*
 * Makes a block of memory that this process and the compositor both map, and wraps it in a
 * wl_buffer. The constructor does all the work in a fixed order: check the size, make and size the
 * memfd, map it, then create pool and buffer. What the compositor writes then shows up in the
 * mapping without another copy.
 */
#include "platform/wayland/ShmBuffer.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <limits>

#include "platform/core/PlatformError.h"

namespace platform::wayland {

namespace {

// Far above any screen, and small enough that the size cannot overflow.
constexpr int kLargestSide = 1 << 15;

}  // namespace

ShmBuffer::ShmBuffer(wl_shm& shm, std::uint32_t format, int width, int height, int stride)
    : m_format(format), m_width(width), m_height(height), m_stride(stride) {
    if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide ||
        stride < width || stride > 16 * kLargestSide)
        throw PlatformError("the compositor asks for a buffer of an impossible size");
    m_size = std::size_t(stride) * std::size_t(height);
    // The pool's size travels as a signed 32-bit number, which the limits above do not ensure:
    // 524288 bytes by 32768 rows pass them with 17179869184 bytes.
    if (m_size > std::size_t(std::numeric_limits<std::int32_t>::max()))
        throw PlatformError("the compositor asks for a buffer of an impossible size");
    const int fd = memfd_create("morrowick-screen-copy", MFD_CLOEXEC);
    if (fd < 0) throw PlatformError("cannot make shared memory for the screen copy");
    if (ftruncate(fd, off_t(m_size)) != 0) {
        // A constructor that throws gets no destructor call, so the descriptor is closed by hand.
        close(fd);
        throw PlatformError("cannot make shared memory for the screen copy");
    }
    m_memory = mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (m_memory == MAP_FAILED) {
        m_memory = nullptr;
        close(fd);
        throw PlatformError("cannot map shared memory for the screen copy");
    }
    // The request carries a duplicate of the descriptor; ours is not needed after it.
    wl_shm_pool* pool = wl_shm_create_pool(&shm, fd, int(m_size));
    close(fd);
    m_buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, format);
    // The buffer keeps the pool's memory alive on the compositor's side.
    wl_shm_pool_destroy(pool);
}

ShmBuffer::~ShmBuffer() {
    if (m_buffer) wl_buffer_destroy(m_buffer);
    if (m_memory) munmap(m_memory, m_size);
}

}  // namespace platform::wayland
