#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <functional>
#include <ostream>
#include <string>

#include "platform/grab/ScreenGrabber.h"

namespace platform {

// Test names and messages show a backend by its name.
inline void PrintTo(GrabBackend backend, std::ostream* out) {
    switch (backend) {
        case GrabBackend::Automatic:
            *out << "Automatic";
            return;
        case GrabBackend::X11Shm:
            *out << "X11Shm";
            return;
        case GrabBackend::X11GetImage:
            *out << "X11GetImage";
            return;
        case GrabBackend::Qt:
            *out << "Qt";
            return;
        case GrabBackend::Portal:
            *out << "Portal";
            return;
        case GrabBackend::ScreenCopy:
            *out << "ScreenCopy";
            return;
    }
}

}  // namespace platform

namespace capture_testing {

// "" when both images have the same size and colours (alpha aside), else where they
// first differ, so a failure says more than "not equal". Pixels are described by
// `describe` (by default their colour); with `opaqueOnly`, pixels of `expected` that are
// not opaque stand for "any colour".
inline std::string firstDifference(const QImage& actual, const QImage& expected,
                                   const std::function<QString(QRgb)>& describe = {},
                                   bool opaqueOnly = false) {
    if (actual.size() != expected.size()) {
        return QStringLiteral("size %1x%2, expected %3x%4")
            .arg(actual.width())
            .arg(actual.height())
            .arg(expected.width())
            .arg(expected.height())
            .toStdString();
    }
    const auto text = [&](QRgb colour) {
        return describe ? describe(colour)
                        : QStringLiteral("#%1").arg(colour & 0xffffff, 6, 16, QLatin1Char('0'));
    };
    const QImage a = actual.convertToFormat(QImage::Format_RGB32);
    const QImage e =
        expected.convertToFormat(opaqueOnly ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < a.height(); ++y) {
        const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rowE = reinterpret_cast<const QRgb*>(e.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (opaqueOnly && qAlpha(rowE[x]) != 255) continue;
            if ((rowA[x] & 0xffffff) != (rowE[x] & 0xffffff)) {
                return QStringLiteral("pixel (%1,%2) is %3, expected %4")
                    .arg(x)
                    .arg(y)
                    .arg(text(rowA[x]), text(rowE[x]))
                    .toStdString();
            }
        }
    }
    return {};
}

inline std::string backendLabel(const testing::TestParamInfo<platform::GrabBackend>& info) {
    return testing::PrintToString(info.param);
}

}  // namespace capture_testing
