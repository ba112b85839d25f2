#pragma once

#include <QtGlobal>

namespace bench {

// Memory this process holds, in bytes. Shared-memory segments it made count whole, as
// far as they are resident anywhere: the X server writes a grab's pixels into them, so
// the process's own resident set sees only the pages it has read itself.
struct ProcessMemory {
    qint64 residentOwn = 0;     // resident set without System V shared memory
    qint64 sharedSegments = 0;  // resident pages of the segments this process made
    qint64 residentPeak = 0;    // the kernel's high-water mark of the resident set

    qint64 held() const { return residentOwn + sharedSegments; }
};

ProcessMemory sampleProcessMemory();

// Bytes the C allocator has handed out and not had back: what the program keeps, apart
// from what the allocator holds on to in its arenas.
qint64 heapInUse();
// Gives the allocator's free pages back to the system (malloc_trim), so a sample after it
// shows only what is in use.
void releaseFreeHeap();

}  // namespace bench
