#pragma once

#include <QString>

namespace testing_support {

// A small file system of its own (a 256 KB tmpfs), mounted for one test and gone
// afterwards; mounting needs root, so mounted() tells whether the test can go on.
class ScratchMount {
public:
    explicit ScratchMount(const QString& where);
    ~ScratchMount();
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;

    bool mounted() const { return m_mounted; }
    bool makeReadOnly() const;

private:
    QString m_where;
    bool m_mounted = false;
};

}  // namespace testing_support
