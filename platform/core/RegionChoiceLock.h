#pragma once

#include <memory>

class QLockFile;

namespace platform {

// One frozen screen per display at a time: a hot key pressed twice would otherwise lay two
// frozen screens over each other, and the one left after the first drag looks like a hung
// screen. Held by the user's lock file for the display (in the user's runtime folder, which
// others cannot reach) for as long as the object lives; a holder that died leaves a stale
// lock, which the next one takes over.
class RegionChoiceLock {
public:
    // None where another copy of the program holds it for this display now.
    static std::unique_ptr<RegionChoiceLock> take();
    ~RegionChoiceLock();
    RegionChoiceLock(const RegionChoiceLock&) = delete;
    RegionChoiceLock& operator=(const RegionChoiceLock&) = delete;

private:
    explicit RegionChoiceLock(std::unique_ptr<QLockFile> file);
    std::unique_ptr<QLockFile> m_file;
};

}  // namespace platform
