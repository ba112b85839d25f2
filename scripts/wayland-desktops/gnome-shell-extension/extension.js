// The tests compare the screen with the desktop's solid colour, so the shell shows nothing
// of its own over it: no top bar and no overview (it opens after start). Once that
// holds it says so with a file in the runtime folder, which the session waits for. The
// tests ask the shell about their windows through Eval, which only an unsafe shell answers.
// A headless shell has no input devices, so its seat offers no keyboard, without which
// wl-copy cannot take the clipboard: a virtual keyboard gives it one.
const { Clutter, GLib } = imports.gi;
const Main = imports.ui.main;

class TestBed {
    enable() {
        global.context.unsafe_mode = true;
        this._keyboard = Clutter.get_default_backend()
            .get_default_seat()
            .create_virtual_device(Clutter.InputDeviceType.KEYBOARD_DEVICE);
        Main.panel.hide();
        if (Main.layoutManager._startingUp) {
            this._startup = Main.layoutManager.connect('startup-complete', () => this._settle());
        } else {
            this._settle();
        }
    }

    disable() {
        if (this._startup) Main.layoutManager.disconnect(this._startup);
        this._startup = 0;
        Main.panel.show();
        this._keyboard = null;
        global.context.unsafe_mode = false;
    }

    _settle() {
        Main.overview.hide();
        GLib.file_set_contents(`${GLib.get_user_runtime_dir()}/test-bed-settled`, '');
    }
}

function init() {
    return new TestBed();
}
