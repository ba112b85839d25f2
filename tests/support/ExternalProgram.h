#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <chrono>

namespace testing_support {

struct ProgramResult {
    bool finished = false;
    int exitCode = -1;
    QByteArray output;
};

// Runs a program to its end while this process goes on handling events, so the program
// may talk to us (through the clipboard, say). A program still running at the bound is
// killed and reported as not finished.
ProgramResult runProgram(const QString& program, const QStringList& arguments,
                         const QByteArray& input = {},
                         std::chrono::milliseconds bound = std::chrono::seconds(20));

// Another program copying text (xclip): it holds the clipboard until destroyed. The copy
// carries a time of its own, so an owner that our process stamped cannot overlook it.
class CopyingProgram {
public:
    explicit CopyingProgram(const QByteArray& text);
    ~CopyingProgram();
    CopyingProgram(const CopyingProgram&) = delete;
    CopyingProgram& operator=(const CopyingProgram&) = delete;

    bool started() const { return m_started; }

private:
    QProcess m_process;
    bool m_started = false;
};

}  // namespace testing_support
