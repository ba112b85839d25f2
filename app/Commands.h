#pragma once

#include <QString>
#include <span>

class QAction;

namespace app {

class frmScreenCapture;

// The menus of the main window's menu bar, in their order.
enum class Menu { None, File, Edit, Capture, Window, About };

struct MenuTitle {
    Menu menu;
    const char* caption;
};

// One command of the main window, declared once: where the toolbar and the menu bar offer
// it and what runs it. The toolbar, the menus and the toolbar's dispatch are built from
// the table.
struct Command {
    // The toolbar button's key, tool tip and picture (an index into ImageList1); no key
    // for a command the toolbar does not offer.
    const char* key;
    const char* toolTip;
    int picture;
    // The button's 1-based place among the toolbar's buttons; places no command takes
    // are separators.
    int toolbarIndex;
    // The menu entry: its caption ("&" before the accelerator), its place in its menu
    // (a place no command takes is a separator line), its shortcut key (0 for none) and
    // the window's member that holds it.
    Menu menu;
    const char* menuEntry;
    int menuPlace;
    int shortcut;
    QAction* frmScreenCapture::*action;
    void (*run)(frmScreenCapture& window);
};

std::span<const MenuTitle> MenuTitles();
std::span<const Command> Commands();

// Compares the key with each command's key, exactly and case-sensitively; a key equal
// to none of them (the empty key included) finds nothing.
const Command* commandForKey(const QString& key);

}  // namespace app
