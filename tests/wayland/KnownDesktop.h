#pragma once

#include <QColor>
#include <QImage>
#include <QStringList>

// The desktop as the session was started: "WIDTHxHEIGHT #rrggbb".
inline QImage knownDesktop() {
    const QStringList parts =
        qEnvironmentVariable("MORROWICK_TEST_DESKTOP").split(QLatin1Char(' '));
    if (parts.size() != 2) return {};
    const QStringList size = parts[0].split(QLatin1Char('x'));
    QImage desktop(size.value(0).toInt(), size.value(1).toInt(), QImage::Format_RGB32);
    desktop.fill(QColor::fromString(parts[1]));
    return desktop;
}
