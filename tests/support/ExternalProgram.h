#pragma once

#include <QByteArray>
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

}  // namespace testing_support
