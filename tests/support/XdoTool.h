#pragma once

#include <QStringList>

namespace testing_support {

// Runs xdotool on the test display with the given arguments: real pointer and focus
// events through the X server, as a user's would arrive. Returns whether it ran through.
bool xdotool(const QStringList& arguments);

}  // namespace testing_support
