/*
 * Reads the top-left part of the root window into shared memory that the X server writes directly.
 * The constructor connects, creates and attaches the segment on both sides, touches its pages and
 * makes a first grab; each later grab overwrites the same buffer, so data() shows the latest
 * picture only. Failures surface as exceptions, and Connection releases whatever had been set up
 * by then.
 */
#include "RawShmGetImage.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace bench {

struct RawShmGetImage::Connection {
    xcb_connection_t* x = nullptr;
    xcb_window_t root = 0;
    xcb_shm_seg_t segment = 0;
    unsigned char* memory = nullptr;
    std::size_t size = 0;
    int width = 0;
    int height = 0;

    // Also runs when the constructor throws, so each member is tested for having been set. The
    // detach needs the connection and so comes before the disconnect.
    ~Connection() {
        if (segment != 0) xcb_shm_detach(x, segment);
        if (x) xcb_disconnect(x);
        if (memory) shmdt(memory);
    }
};

RawShmGetImage::RawShmGetImage(int width, int height)
    : m_connection(std::make_unique<Connection>()) {
    Connection& c = *m_connection;
    c.width = width;
    c.height = height;
    int screenNumber = 0;
    c.x = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c.x)) throw std::runtime_error("cannot open $DISPLAY");
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(c.x));
    // Walks to the screen $DISPLAY names: for ":0.1" screenNumber is 1 and the iterator advances
    // once.
    for (; screens.rem && screenNumber > 0; --screenNumber) xcb_screen_next(&screens);
    if (!screens.rem) throw std::runtime_error("display without a screen");
    c.root = screens.data->root;

    // 24-bit screens are served as 32 bits a pixel.
    c.size = std::size_t(width) * std::size_t(height) * 4;
    const int id = shmget(IPC_PRIVATE, c.size, IPC_CREAT | 0600);
    if (id == -1) throw std::runtime_error(std::string("shmget: ") + std::strerror(errno));
    void* memory = shmat(id, nullptr, 0);
    if (memory == reinterpret_cast<void*>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        throw std::runtime_error(std::string("shmat: ") + std::strerror(errno));
    }
    c.memory = static_cast<unsigned char*>(memory);
    c.segment = xcb_generate_id(c.x);
    // The check waits for the server's answer, so the server has attached the segment, or refused
    // it, before the id is removed below.
    xcb_generic_error_t* error =
        xcb_request_check(c.x, xcb_shm_attach_checked(c.x, c.segment, std::uint32_t(id), 0));
    // Removal takes effect once the last side has detached, so the segment stays usable now and
    // cannot outlive both processes.
    shmctl(id, IPC_RMID, nullptr);
    if (error) {
        std::free(error);
        // Nothing is attached at the server, so the destructor must not detach.
        c.segment = 0;
        throw std::runtime_error("ShmAttach failed");
    }
    // Allocated once and faulted in now, so no grab pays for fresh pages.
    std::memset(c.memory, 0, c.size);
    grab();
}

RawShmGetImage::~RawShmGetImage() = default;

void RawShmGetImage::grab() {
    Connection& c = *m_connection;
    xcb_generic_error_t* error = nullptr;
    // Waiting for the reply is what makes the pixels complete when grab returns.
    xcb_shm_get_image_reply_t* reply = xcb_shm_get_image_reply(
        c.x,
        xcb_shm_get_image(c.x, c.root, 0, 0, std::uint16_t(c.width), std::uint16_t(c.height), ~0u,
                          XCB_IMAGE_FORMAT_Z_PIXMAP, c.segment, 0),
        &error);
    std::free(reply);
    if (error) {
        std::free(error);
        throw std::runtime_error("ShmGetImage failed");
    }
    if (!reply) throw std::runtime_error("ShmGetImage got no reply");
}

const unsigned char* RawShmGetImage::data() const { return m_connection->memory; }

std::size_t RawShmGetImage::size() const { return m_connection->size; }

}  // namespace bench
