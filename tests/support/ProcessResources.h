#pragma once

#include <QMap>
#include <QString>
#include <QtGlobal>

namespace testing_support {

// What this process holds of the system's and the X server's resources at one moment.
struct ProcessResources {
    qint64 residentBytes = 0;
    // Bytes the program has allocated and not freed: the address sanitizer's holding of
    // freed memory and its own bookkeeping count in the resident size, not here.
    qint64 heapBytes = 0;
    int openFiles = 0;
    // SysV shared-memory segments created by this process or attached to it.
    int sharedSegments = 0;
    // The X server's count of each resource type (window, pixmap, GC...) over all
    // connections this process has open to it.
    QMap<QString, int> xResources;
};

ProcessResources resourcesOfThisProcess();

}  // namespace testing_support
