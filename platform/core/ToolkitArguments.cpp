/*
 * Decides whether a command line holds nothing but options the toolkit takes. The scan runs from
 * left to right and looks each argument up in two tables: options that stand alone and options
 * that consume the argument after them. It ends with false at the first argument that fits
 * neither. The table an option is in matters, as it decides whether the next argument is skipped
 * or tested.
 */
#include "platform/core/ToolkitArguments.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace platform {

namespace {

// The options QGuiApplication and QApplication take, with the X11 ones they keep.
constexpr std::array<std::string_view, 25> kWithValue{"-platform",
                                                      "-platformpluginpath",
                                                      "-platformtheme",
                                                      "-plugin",
                                                      "-qmljsdebugger",
                                                      "-qwindowgeometry",
                                                      "-geometry",
                                                      "-qwindowtitle",
                                                      "-title",
                                                      "-qwindowicon",
                                                      "-icon",
                                                      "-display",
                                                      "-session",
                                                      "-style",
                                                      "-stylesheet",
                                                      "-name",
                                                      "-fn",
                                                      "-font",
                                                      "-bg",
                                                      "-background",
                                                      "-fg",
                                                      "-foreground",
                                                      "-btn",
                                                      "-button",
                                                      "-visual"};
constexpr std::array<std::string_view, 5> kAlone{"-reverse", "-widgetcount", "-nograb", "-dograb",
                                                 "-sync"};

// Compares the whole argument, case included: "-platform" is found, "-platform=xcb" is not.
bool listed(const auto& options, std::string_view argument) {
    return std::ranges::find(options, argument) != options.end();
}

}  // namespace

// With nothing after the program's name the loop does not run and the answer is true.
bool OnlyToolkitArguments(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (listed(kAlone, argument)) continue;
        // An option still waiting for its value at the end is refused: "-display" alone gives
        // false, "-display :1" true.
        if (!listed(kWithValue, argument) || i + 1 >= argc) return false;
        // Steps over the value untested, so it may even look like an option: in "-title -sync",
        // "-sync" is taken as the title.
        ++i;
    }
    return true;
}

}  // namespace platform
