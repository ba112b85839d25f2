#pragma once

#include <QString>
#include <QTemporaryDir>
#include <chrono>
#include <functional>

namespace testing_support {

// Where this test process keeps its settings: never the user's own folders.
QString configHome();

// Processes events until the condition holds or the bound runs out; returns the condition.
bool waitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds bound = std::chrono::seconds(5));

}  // namespace testing_support
