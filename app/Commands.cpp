/*
 * Holds one constant table that ties each main-window command to its button, its menu entry and
 * the function that runs it. A button's key leads back to its row through commandForKey(), and the
 * row's run pointer then takes the window to act on. Rows need not stand in display order, since
 * their place numbers decide that. Two rows ignore the window and act on the desktop instead, and
 * the New Window row has no key, so a key lookup can't reach it.
 */
#include "app/Commands.h"

#include <array>

#include "app/DesktopToggles.h"
#include "app/frmScreenCapture.h"

namespace app {

namespace {

using W = frmScreenCapture;

// Menu::None has no title here: the commands that carry it are offered on the toolbar alone.
constexpr std::array kMenuTitles{
    MenuTitle{Menu::File, "&File"},       MenuTitle{Menu::Edit, "&Edit"},
    MenuTitle{Menu::Capture, "&Capture"}, MenuTitle{Menu::Window, "&Window"},
    MenuTitle{Menu::About, "&About"},
};

// clang-format off
const std::array kCommands{
    //      key         tool tip                          picture toolbar menu           entry                       place shortcut     action            run
    Command{"Exit",     "Exit Program",                   1,  1,  Menu::File,    "E&xit",                    6, 0,           &W::mnuExit,       [](W& w) { w.mnuExit_Click(); }},
    Command{"Open",     "Open a new Image.",              2,  2,  Menu::File,    "&Open",                    1, 0,           &W::mnuOpen,       [](W& w) { w.mnuOpen_Click(); }},
    Command{"SaveIt",   "Save Image As",                  3,  3,  Menu::File,    "Save &As",                 2, 0,           &W::mnuSave,       [](W& w) { w.mnuSave_Click(); }},
    Command{"Capture1", "Capture Rectangular Area",       4,  5,  Menu::Capture, "Capture &Rectangular Area", 1, 0,          &W::mnuRectangle,  [](W& w) { w.mnuRectangle_Click(); }},
    Command{"Capture2", "Capture Full Screen",            5,  6,  Menu::Capture, "Capture Full &Screen",     2, 0,           &W::mnuFullScreen, [](W& w) { w.mnuFullScreen_Click(); }},
    Command{"Print",    "Print Image",                    8,  8,  Menu::File,    "&Print",                   4, 0,           &W::mnuPrint,      [](W& w) { w.mnuPrint_Click(); }},
    Command{"Copy",     "Copy Image to Clipboard",        9,  9,  Menu::Edit,    "&Copy Image to Clipboard", 2, 0,           &W::mnuCopy,       [](W& w) { w.mnuCopy_Click(); }},
    Command{"Crop",     "Select area to crop",            10, 10, Menu::Edit,    "Select Crop &Area",        1, 0,           &W::mnuCrop,       [](W& w) { w.mnuCrop_Click(); }},
    Command{"Hide",     "Hide Desktop Icons and Taskbar", 15, 12, Menu::None,    nullptr,                    0, 0,           nullptr,           [](W&) { HideDesktopIconsAndTaskbar(); }},
    Command{"Show",     "Show Desktop Icons and Taskbar", 14, 13, Menu::None,    nullptr,                    0, 0,           nullptr,           [](W&) { ShowDesktopIconsAndTaskbar(); }},
    Command{"About",    "About Quillomar",                6,  15, Menu::About,   "About",                    1, 0,           &W::mnuAbout,      [](W& w) { w.mnuAbout_Click(); }},
    Command{nullptr,    nullptr,                          0,  0,  Menu::Window,  "New Window",               1, Qt::Key_F12, &W::mnuNewWindow,  [](W& w) { w.mnuNewWindow_Click(); }},
};
// clang-format on

}  // namespace

std::span<const MenuTitle> MenuTitles() { return kMenuTitles; }

// Gaps in the place numbers matter: no row takes toolbar place 4, 7, 11 or 14, so separators stand
// there, and the File menu leaves 3 and 5 free in the same way.
std::span<const Command> Commands() { return kCommands; }

const Command* commandForKey(const QString& key) {
    // The null check comes first because a view made from a null key is empty and equals an empty
    // QString, so an empty key would otherwise find New Window.
    for (const Command& command : kCommands)
        if (command.key && key == QLatin1StringView(command.key)) return &command;
    return nullptr;
}

}  // namespace app
