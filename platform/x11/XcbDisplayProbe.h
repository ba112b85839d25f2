#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace platform::x11 {

// Whether an X server answers at the display name (empty: none named).
bool xServerAnswers(const QByteArray& displayName);

// The kind of the screen Qt runs on ("8-bit PseudoColor") when Qt has no image format to
// paint windows on it with; nothing where it has one or Qt does not run on xcb.
std::optional<QString> screenQtCannotPaint();

}  // namespace platform::x11
