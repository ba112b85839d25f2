#include "platform/core/RegionChoiceLock.h"

#include <QDir>
#include <QLockFile>
#include <QRegularExpression>
#include <QStandardPaths>

namespace platform {

namespace {

// The display the frozen screen would cover: the Wayland desktop's, where one runs (native
// and XWayland clients alike), else the X display's.
QString displayName() {
    QString name = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (name.isEmpty()) name = qEnvironmentVariable("DISPLAY");
    // A name from the environment stays one plain file name.
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]"));
    return name.replace(unsafe, QStringLiteral("_"));
}

}  // namespace

std::unique_ptr<RegionChoiceLock> RegionChoiceLock::take() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder)) return nullptr;
    auto file = std::make_unique<QLockFile>(
        QDir(folder).filePath(QStringLiteral("morrowick-region-%1.lock").arg(displayName())));
    // A lock whose holder has ended is taken over; one a running copy holds never is,
    // however long its user takes over the drag.
    file->setStaleLockTime(0);
    if (!file->tryLock(0)) return nullptr;
    return std::unique_ptr<RegionChoiceLock>(new RegionChoiceLock(std::move(file)));
}

RegionChoiceLock::RegionChoiceLock(std::unique_ptr<QLockFile> file) : m_file(std::move(file)) {}

RegionChoiceLock::~RegionChoiceLock() = default;

}  // namespace platform
