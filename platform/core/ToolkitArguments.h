#pragma once

namespace platform {

// Whether every argument after the program's name is one of the toolkit's own (Qt's and
// X's standard options, such as -platform xcb, -display :1 or -session ID, which a session
// manager passes at the next login), values included. Such a command line starts the
// window as a bare one does.
bool OnlyToolkitArguments(int argc, const char* const* argv);

}  // namespace platform
