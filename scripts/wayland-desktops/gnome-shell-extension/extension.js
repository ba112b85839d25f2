// The tests compare the screen with the desktop's solid colour, so the shell shows nothing
// of its own over it: no top bar and no overview (it opens after start). Once that
// holds it says so with a file in the runtime folder, which the session waits for. The
// tests ask the shell about their windows through Eval, which only an unsafe shell answers.
const { GLib } = imports.gi;
const Main = imports.ui.main;

class TestBed {
    enable() {
        global.context.unsafe_mode = true;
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
