#pragma once

#include <QByteArray>

namespace platform::x11 {

// Whether an X server answers at the display name (empty: none named).
bool xServerAnswers(const QByteArray& displayName);

}  // namespace platform::x11
