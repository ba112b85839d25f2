#pragma once

#include <cstddef>
#include <memory>

namespace bench {

// The fastest way this machine has to read the screen: a MIT-SHM get-image of the root
// window on a connection of its own, into one segment allocated and touched once.
// It stands beside the program's grab as the limit; the X calls stay in its .cpp.
class RawShmGetImage {
public:
    // Throws std::runtime_error when $DISPLAY cannot be opened or has no usable MIT-SHM.
    RawShmGetImage(int width, int height);
    RawShmGetImage(const RawShmGetImage&) = delete;
    RawShmGetImage& operator=(const RawShmGetImage&) = delete;
    ~RawShmGetImage();

    // Reads width x height pixels from the screen's top left into the buffer.
    void grab();
    const unsigned char* data() const;
    std::size_t size() const;

private:
    struct Connection;
    std::unique_ptr<Connection> m_connection;
};

}  // namespace bench
