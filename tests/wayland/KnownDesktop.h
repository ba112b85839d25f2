#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QRect>
#include <QRegularExpression>
#include <QStringList>

// The outputs as the session was started: MORROWICK_TEST_OUTPUTS "WxH+X+Y ...", in device
// pixels of the whole picture; empty where it names none or one is malformed.
inline QList<QRect> knownOutputs() {
    static const QRegularExpression geometry(QStringLiteral("^(\\d+)x(\\d+)\\+(\\d+)\\+(\\d+)$"));
    QList<QRect> outputs;
    for (const QString& output : qEnvironmentVariable("MORROWICK_TEST_OUTPUTS")
                                     .split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = geometry.match(output);
        if (!match.hasMatch()) return {};
        outputs.append(QRect(match.captured(3).toInt(), match.captured(4).toInt(),
                             match.captured(1).toInt(), match.captured(2).toInt()));
    }
    return outputs;
}

// The desktop as the session was started: MORROWICK_TEST_DESKTOP "WIDTHxHEIGHT #rrggbb", the
// whole picture, with the colour on every output of knownOutputs(); what lies outside
// every output is opaque black. Without outputs, one fills it.
inline QImage knownDesktop() {
    const QStringList parts =
        qEnvironmentVariable("MORROWICK_TEST_DESKTOP").split(QLatin1Char(' '));
    if (parts.size() != 2) return {};
    const QStringList size = parts[0].split(QLatin1Char('x'));
    QImage desktop(size.value(0).toInt(), size.value(1).toInt(), QImage::Format_RGB32);
    const QColor colour = QColor::fromString(parts[1]);
    const QList<QRect> outputs = knownOutputs();
    if (outputs.isEmpty() && !qEnvironmentVariable("MORROWICK_TEST_OUTPUTS").isEmpty()) return {};
    if (outputs.isEmpty()) {
        desktop.fill(colour);
        return desktop;
    }
    desktop.fill(Qt::black);
    QPainter painter(&desktop);
    for (const QRect& output : outputs) painter.fillRect(output, colour);
    return desktop;
}
