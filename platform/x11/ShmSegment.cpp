#include "platform/x11/ShmSegment.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/core/PlatformError.h"
#include "platform/x11/XcbConnection.h"
#include "platform/x11/XcbReply.h"

namespace platform::x11 {

void ShmSegment::Unmap::operator()(uchar* memory) const noexcept { shmdt(memory); }

ShmSegment::ShmSegment(std::shared_ptr<XcbConnection> connection, std::size_t size)
    : m_connection(std::move(connection)), m_size(size) {
    const int shmId = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (shmId == -1) throw PlatformError(std::string("shmget failed: ") + std::strerror(errno));
    // The id goes once both sides have mapped the block (or failed to); the block itself
    // lives until both let go of it, even if this process dies.
    struct RemoveId {
        int id;
        ~RemoveId() { shmctl(id, IPC_RMID, nullptr); }
    } const removeId{shmId};

    void* memory = shmat(shmId, nullptr, 0);
    if (memory == reinterpret_cast<void*>(-1))
        throw PlatformError(std::string("shmat failed: ") + std::strerror(errno));
    m_memory.reset(static_cast<uchar*>(memory));

    xcb_connection_t* x = m_connection->get();
    m_id = xcb_generate_id(x);
    requireSuccess(x, xcb_shm_attach_checked(x, m_id, static_cast<quint32>(shmId), 0), "ShmAttach");
}

ShmSegment::~ShmSegment() {
    if (!m_connection->isAlive()) return;
    xcb_shm_detach(m_connection->get(), m_id);
    xcb_flush(m_connection->get());  // so the server lets go of the memory now
}

}  // namespace platform::x11
