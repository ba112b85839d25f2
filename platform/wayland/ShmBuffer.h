#pragma once

#include <QImage>
#include <cstddef>
#include <cstdint>

struct wl_buffer;
struct wl_shm;

namespace platform::wayland {

// A wl_shm buffer in memory of the program's own (a memfd shared with the compositor),
// which the compositor copies a frame into. Throws PlatformError.
class ShmBuffer {
public:
    ShmBuffer(wl_shm& shm, std::uint32_t format, int width, int height, int stride);
    ~ShmBuffer();
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;

    wl_buffer* buffer() const { return m_buffer; }
    std::uint32_t format() const { return m_format; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    int stride() const { return m_stride; }
    const uchar* pixels() const { return static_cast<const uchar*>(m_memory); }

private:
    std::uint32_t m_format;
    int m_width;
    int m_height;
    int m_stride;
    std::size_t m_size;
    void* m_memory = nullptr;
    wl_buffer* m_buffer = nullptr;
};

}  // namespace platform::wayland
