/*
 * Measures this process from outside its own bookkeeping: memory, descriptors and shared segments
 * through /proc and the allocator, X resources by asking the server. Each call takes a fresh
 * reading, so a test can compare two of them to find what was left behind. The probes report
 * failure by value, not by exception.
 */
#include "ProcessResources.h"

#include <malloc.h>
#include <unistd.h>
#include <xcb/res.h>
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <cstddef>
#include <cstdlib>
#include <memory>

#include "OwnedReply.h"
#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's own count (GCC ships no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace testing_support {

namespace {

// The second field of statm counts resident pages: 2500 pages of 4096 bytes give 10240000. Failure
// gives -1.
qint64 residentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : -1;
}

qint64 heapBytes() {
#if defined(__SANITIZE_ADDRESS__)
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    // Large blocks are mapped on their own and missing from uordblks, so hblkhd is added.
    const struct mallinfo2 heap = mallinfo2();
    return qint64(heap.uordblks + heap.hblkhd);
#endif
}

int openFiles() {
    // Less the one the listing itself holds open while it reads.
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                   .size()) -
           1;
}

// The two columns hold the creator and the last process to attach or detach. A segment we did not
// create thus drops out of the count once another process attaches to it or detaches.
int sharedSegments() {
    QFile list(QStringLiteral("/proc/sysvipc/shm"));
    if (!list.open(QIODevice::ReadOnly)) return -1;
    const QString pid = QString::number(QCoreApplication::applicationPid());
    int count = 0;
    // Columns: key shmid perms size cpid lpid ...; the first line names them.
    for (const QByteArray& line : list.readAll().split('\n').mid(1)) {
        // The columns are padded with spaces; simplified() reduces each run to one so that the
        // indexes hold.
        const QStringList fields = QString::fromLatin1(line).simplified().split(' ');
        if (fields.size() > 5 && (fields[4] == pid || fields[5] == pid)) ++count;
    }
    return count;
}

QString atomName(xcb_connection_t* connection, xcb_atom_t atom) {
    auto reply =
        owned(xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, atom), nullptr));
    if (!reply) return QString::number(atom);
    return QString::fromLatin1(xcb_get_atom_name_name(reply.get()),
                               xcb_get_atom_name_name_length(reply.get()));
}

// Adds up over connections: two of ours with 3 and 4 windows count as 7. The map is empty when the
// display cannot be reached or the client ids cannot be had.
QMap<QString, int> xResources() {
    QMap<QString, int> counts;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return counts;
    }
    // Every client's process id; ours may hold several connections.
    const xcb_res_client_id_spec_t everyClient{0, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    auto ids = owned(xcb_res_query_client_ids_reply(
        connection, xcb_res_query_client_ids(connection, 1, &everyClient), nullptr));
    const auto pid = std::uint32_t(QCoreApplication::applicationPid());
    for (auto it = ids ? xcb_res_query_client_ids_ids_iterator(ids.get())
                       : xcb_res_client_id_value_iterator_t{};
         ids && it.rem > 0; xcb_res_client_id_value_next(&it)) {
        // A value shorter than four bytes holds no process id to read.
        if (it.data->length < 4 || *xcb_res_client_id_value_value(it.data) != pid) continue;
        auto resources = owned(xcb_res_query_client_resources_reply(
            connection, xcb_res_query_client_resources(connection, it.data->spec.client), nullptr));
        // A client may have gone since the ids were listed.
        if (!resources) continue;
        const xcb_res_type_t* types = xcb_res_query_client_resources_types(resources.get());
        for (int i = 0; i < xcb_res_query_client_resources_types_length(resources.get()); ++i)
            counts[atomName(connection, types[i].resource_type)] += int(types[i].count);
    }
    xcb_disconnect(connection);
    return counts;
}

}  // namespace

ProcessResources resourcesOfThisProcess() {
    // The order must match the struct's fields, since several share a type and a swap would
    // compile. Braces evaluate left to right, so memory is read before the later probes allocate.
    return {residentBytes(), heapBytes(), openFiles(), sharedSegments(), xResources()};
}

}  // namespace testing_support
