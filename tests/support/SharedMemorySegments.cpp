/*
 * Reads the kernel's System V table as text and counts the rows that match this process's id and
 * the size limit.
 */
#include "SharedMemorySegments.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include "platform/grab/ScreenGrabber.h"

namespace testing_support {

int segmentsOfThisProcess(qsizetype minimumSize) {
    platform::makeScreenGrabber(platform::GrabBackend::X11GetImage)->Sync();
    QFile list(QStringLiteral("/proc/sysvipc/shm"));
    if (!list.open(QIODevice::ReadOnly)) return -1;
    const QString pid = QString::number(QCoreApplication::applicationPid());
    int count = 0;
    for (const QByteArray& line : list.readAll().split('\n')) {
        const QStringList fields = QString::fromLatin1(line).simplified().split(' ');
        // Field 3 is the size and field 4 the creator's pid; the heading row fails the pid match.
        if (fields.size() > 4 && fields[4] == pid && fields[3].toLongLong() >= minimumSize) ++count;
    }
    return count;
}

}  // namespace testing_support
