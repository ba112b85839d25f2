#pragma once

namespace platform {

// Which of standard input, output and error the program was started without.
struct ClosedStandardStreams {
    bool input = false;
    bool output = false;
    bool error = false;
};

// Opens /dev/null onto any of descriptors 0 to 2 that is closed, before anything else
// opens a file: whatever opened next (the display's connection, a picture) would
// otherwise take that number, and writing to "standard output" would write into it. Call
// first thing in main(); returns which were closed.
ClosedStandardStreams reopenClosedStandardStreams();

}  // namespace platform
