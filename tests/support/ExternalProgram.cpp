/*
 * Runs helper programs through QProcess, either to their end with the output collected, or in the
 * background for as long as an object lives.
 */
#include "ExternalProgram.h"

#include "TestEnvironment.h"

namespace testing_support {

ProgramResult runProgram(const QString& program, const QStringList& arguments,
                         const QByteArray& input, std::chrono::milliseconds bound) {
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments);
    ProgramResult result;
    if (!process.waitForStarted(5000)) return result;
    if (!input.isEmpty()) process.write(input);
    // The end of input goes out after the bytes written above; a program that reads its input to
    // the end would otherwise run until the bound.
    process.closeWriteChannel();
    result.finished = waitFor([&] { return process.state() == QProcess::NotRunning; }, bound);
    if (!result.finished) {
        process.kill();
        process.waitForFinished(2000);
        return result;
    }
    // A crash leaves no meaningful exit code, so it reads as finished with -1.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = process.readAllStandardOutput();
    return result;
}

CopyingProgram::CopyingProgram(const QByteArray& text) {
    m_process.start(QStringLiteral("xclip"),
                    {QStringLiteral("-quiet"), QStringLiteral("-selection"),
                     QStringLiteral("clipboard"), QStringLiteral("-i")});
    m_started = m_process.waitForStarted();
    // xclip takes the clipboard text from its standard input.
    m_process.write(text);
    m_process.closeWriteChannel();
}

CopyingProgram::~CopyingProgram() {
    m_process.kill();
    m_process.waitForFinished();
}

}  // namespace testing_support
