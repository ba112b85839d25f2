/*
 * Runs the system's mount and umount programs, with one flag set at construction deciding whether
 * destruction has anything to undo.
 */
#include "support/ScratchMount.h"

#include <unistd.h>

#include <QStringList>

#include "support/ExternalProgram.h"

namespace testing_support {

ScratchMount::ScratchMount(const QString& where) : m_where(where) {
    // The uid is tested first, so without root no program is started and the flag stays false.
    m_mounted = getuid() == 0 &&
                runProgram(QStringLiteral("mount"),
                           {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                            QStringLiteral("size=256k"), QStringLiteral("tmpfs"), where})
                        .exitCode == 0;
}

ScratchMount::~ScratchMount() {
    if (m_mounted) runProgram(QStringLiteral("umount"), {m_where});
}

bool ScratchMount::makeReadOnly() const {
    return runProgram(QStringLiteral("mount"),
                      {QStringLiteral("-o"), QStringLiteral("remount,ro"), m_where})
               .exitCode == 0;
}

}  // namespace testing_support
