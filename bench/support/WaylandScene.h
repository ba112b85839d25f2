#pragma once

#include <QImage>
#include <QLabel>
#include <QSize>
#include <QString>
#include <QStringList>

namespace bench {

// What the Wayland benchmarks grab: a photo-like picture full screen in a frameless
// window, one pixel per device pixel (every desktop shows a window, where only some let a
// program set the background), and the other programs they time beside the program.
class WaylandScene {
public:
    WaylandScene();

    // The pattern, in device pixels of the primary screen.
    const QImage& pattern() const { return m_pattern; }
    QSize size() const { return m_pattern.size(); }
    // Whether the compositor has the window on the screen.
    bool exposed();

    // Runs a program to its end, its output thrown away (ours is the JSON report). False
    // when it fails.
    static bool run(const QString& program, const QStringList& arguments);

private:
    QImage m_pattern;
    QLabel m_window;
};

}  // namespace bench
