#include <QApplication>
#include <cstdio>
#include <optional>

#include "app/CommandLine.h"
#include "app/frmScreenCapture.h"
#include "platform/core/DisplayCheck.h"
#include "platform/core/EventPump.h"
#include "platform/core/FailureKinds.h"
#include "platform/core/Screen.h"
#include "platform/core/StandardStreams.h"
#include "platform/core/TerminationRequest.h"
#include "platform/core/ToolkitArguments.h"
#include "platform/grab/ScreenGrabber.h"
#include "platform/toolkit/Clipboard.h"

int main(int argc, char** argv) {
    const platform::ClosedStandardStreams closed = platform::reopenClosedStandardStreams();
    if (const auto served = platform::Clipboard::serveIfAsked(argc, argv)) return *served;
    // Only the program's own options make it the command-line tool.
    if (!platform::OnlyToolkitArguments(argc, argv)) return app::runCommandLine(argc, argv, closed);
    // Qt would abort on a missing display with advice that does not help.
    if (const auto problem = platform::unreachableDisplay(argc, argv)) {
        std::fprintf(stderr, "%s\n", problem->toLocal8Bit().constData());
        return 1;
    }
    platform::chooseEventDispatcher();
    platform::Screen::chooseWholeScaleFactors();
    // Until the window stands, a display lost meanwhile ends the program as one lost later
    // would; Qt would abort.
    std::optional<platform::DisplayLossGuard> startGuard(std::in_place, argc, argv);
    QApplication application(argc, argv);
    platform::keepDispatcherChoiceToThisProcess();
    QApplication::setApplicationName(QStringLiteral("Morrowick"));
    // Better than a window that never draws.
    if (const auto problem = platform::undrawableDisplay()) {
        std::fprintf(stderr, "%s\n", problem->toLocal8Bit().constData());
        return 1;
    }
    const std::unique_ptr<platform::ScreenGrabber> grabber = platform::makeScreenGrabber();
    app::frmScreenCapture window(*grabber);
    // Asked to end by kill or by the session: close as Exit would, modal dialogs included.
    platform::skipOnFailure([&window] {
        platform::OnTerminationRequest(&window, [&window] {
            window.Unload();
            QCoreApplication::quit();
        });
    });
    window.Load();
    window.Show();
    startGuard.reset();
    const int exitCode = QApplication::exec();
    platform::Clipboard::keepAfterExit();
    return exitCode;
}
