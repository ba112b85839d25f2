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

// Writes a shell script that only its owner may run and returns its path.
QString writeScript(const QString& path, const QByteArray& body);

// Waits for the file a started program writes (renamed into place once complete) and
// returns its contents; empty when it does not come.
QByteArray waitForFileContents(const QString& path);

}  // namespace testing_support
