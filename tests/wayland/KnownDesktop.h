#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QStringList>

// The desktop as the session was started: MORROWICK_TEST_DESKTOP "WIDTHxHEIGHT #rrggbb", the
// whole picture, and MORROWICK_TEST_OUTPUTS "WxH+X+Y ...", the outputs in it that show the
// colour; what lies outside every output is opaque black. Without outputs, one fills it.
inline QImage knownDesktop() {
    const QStringList parts =
        qEnvironmentVariable("MORROWICK_TEST_DESKTOP").split(QLatin1Char(' '));
    if (parts.size() != 2) return {};
    const QStringList size = parts[0].split(QLatin1Char('x'));
    QImage desktop(size.value(0).toInt(), size.value(1).toInt(), QImage::Format_RGB32);
    const QColor colour = QColor::fromString(parts[1]);
    const QStringList outputs =
        qEnvironmentVariable("MORROWICK_TEST_OUTPUTS").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (outputs.isEmpty()) {
        desktop.fill(colour);
        return desktop;
    }
    desktop.fill(Qt::black);
    QPainter painter(&desktop);
    static const QRegularExpression geometry(QStringLiteral("^(\\d+)x(\\d+)\\+(\\d+)\\+(\\d+)$"));
    for (const QString& output : outputs) {
        const QRegularExpressionMatch match = geometry.match(output);
        if (!match.hasMatch()) return {};
        painter.fillRect(match.captured(3).toInt(), match.captured(4).toInt(),
                         match.captured(1).toInt(), match.captured(2).toInt(), colour);
    }
    return desktop;
}
