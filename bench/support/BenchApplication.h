#pragma once

#include <QApplication>
#include <QTemporaryDir>

namespace bench {

// The QApplication of a benchmark program, on the X display (or the Wayland one when run
// in a Wayland session), with settings in a folder
// of its own so the user's are never read or written.
class BenchApplication {
public:
    BenchApplication(int& argc, char** argv);

private:
    QTemporaryDir m_configHome;
    bool m_environmentSet;  // before the application exists, so Qt sees it
    QApplication m_application;
};

}  // namespace bench
