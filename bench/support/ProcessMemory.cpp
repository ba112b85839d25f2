/*
 * Reads the kernel's text files under /proc and the C allocator's counters to tell how much memory
 * the process holds. A sample takes the resident set from the status file, subtracts the System V
 * pages mapped here, and reports the segments this process created separately, so their pages are
 * not counted twice. A file that cannot be opened reads as empty text and adds zero.
 */
#include "ProcessMemory.h"

#include <malloc.h>
#include <unistd.h>

#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QTextStream>

namespace bench {

namespace {

const QRegularExpression kBlanks(QStringLiteral("\\s+"));

// The result is in bytes: a line "VmRSS: 12 kB" gives 12288. A field that is absent captures
// nothing and gives 0.
qint64 statusKilobytes(const QString& status, const QString& field) {
    const QRegularExpression line(QStringLiteral("^%1:\\s+(\\d+) kB$").arg(field),
                                  QRegularExpression::MultilineOption);
    return line.match(status).captured(1).toLongLong() * 1024;
}

QString readAll(const char* path) {
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(file.readAll());
}

// Resident pages of System V segments as this process has them mapped.
qint64 mappedSegmentsResident() {
    qint64 total = 0;
    bool inSegment = false;
    const QString smaps = readAll("/proc/self/smaps");
    for (const QStringView line : QStringView(smaps).split(u'\n')) {
        const QList<QStringView> fields = line.split(kBlanks, Qt::SkipEmptyParts);
        if (fields.isEmpty()) continue;
        // A mapping's header starts with an address range, which has a hyphen and no closing
        // colon; the attribute lines after it belong to that mapping until the next header. The
        // sixth field is the mapped path, absent for anonymous memory.
        if (fields[0].contains(u'-') && !fields[0].endsWith(u':')) {
            inSegment = fields.size() >= 6 && fields[5].startsWith(u"/SYSV");
        } else if (inSegment && fields[0] == u"Rss:" && fields.size() >= 2) {
            total += fields[1].toLongLong() * 1024;
        }
    }
    return total;
}

// Resident bytes of every segment this process created, from the kernel's table.
qint64 createdSegmentsResident() {
    const QString table = readAll("/proc/sysvipc/shm");
    const QList<QStringView> lines = QStringView(table).split(u'\n', Qt::SkipEmptyParts);
    if (lines.isEmpty()) return 0;
    const QList<QStringView> header = lines[0].split(kBlanks, Qt::SkipEmptyParts);
    // Columns are found by their header names, so their order does not matter.
    const qsizetype creator = header.indexOf(u"cpid");
    const qsizetype resident = header.indexOf(u"rss");
    if (creator < 0 || resident < 0) return 0;
    const qint64 self = ::getpid();
    qint64 total = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QStringView> fields = lines[i].split(kBlanks, Qt::SkipEmptyParts);
        if (fields.size() <= std::max(creator, resident)) continue;
        // This column is already in bytes, unlike the kB figures elsewhere.
        if (fields[creator].toLongLong() == self) total += fields[resident].toLongLong();
    }
    return total;
}

}  // namespace

ProcessMemory sampleProcessMemory() {
    const QString status = readAll("/proc/self/status");
    ProcessMemory memory;
    memory.residentOwn =
        statusKilobytes(status, QStringLiteral("VmRSS")) - mappedSegmentsResident();
    memory.sharedSegments = createdSegmentsResident();
    memory.residentPeak = statusKilobytes(status, QStringLiteral("VmHWM"));
    return memory;
}

qint64 heapInUse() {
    const struct mallinfo2 info = ::mallinfo2();
    // Large blocks mapped on their own are counted apart from the arenas, so both are added.
    return qint64(info.uordblks + info.hblkhd);
}

void releaseFreeHeap() { ::malloc_trim(0); }

}  // namespace bench
