// Puts the photo-like pattern on the desktop of $DISPLAY and stays connected until it is
// terminated: an X server resets, dropping the background, when its last client leaves.
#include <unistd.h>

#include <QGuiApplication>
#include <QScreen>
#include <cstdio>

#include "platform/grab/DesktopBackground.h"
#include "support/BenchApplication.h"
#include "support/PhotoPattern.h"

int main(int argc, char** argv) {
    bench::BenchApplication application(argc, argv);
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || !platform::setDesktopBackground(bench::photoPattern(screen->size()))) {
        std::fputs("cannot put the pattern on the desktop\n", stderr);
        return 1;
    }
    std::puts("ready");
    std::fflush(stdout);
    for (;;) ::pause();
}
