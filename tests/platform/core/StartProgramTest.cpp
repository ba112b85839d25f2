#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/core/PlatformError.h"
#include "platform/core/StartProgram.h"
#include "support/TestEnvironment.h"

namespace {

// Texts a shell would split, expand or run reach the program unchanged, one per argument,
// and it runs in the folder given.
TEST(StartProgramTest, StartsTheProgramWithItsArgumentsAsGiven) {
    QTemporaryDir folder;
    const QString program = folder.filePath("record-arguments");
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(
        "#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$0.tmp\"\n"
        "mv \"$0.tmp\" \"$0.txt\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString work = folder.filePath("work place");
    ASSERT_TRUE(QDir().mkpath(work));
    const QStringList arguments{"two words", "$HOME", "a;touch x", "'quoted'", "*", ""};

    platform::StartProgram(program, arguments, work);

    ASSERT_TRUE(testing_support::waitFor([&] { return QFile::exists(program + ".txt"); }));
    QFile written(program + ".txt");
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(written.readAll()),
              (QStringList{work} + arguments).join('\n') + '\n');
    EXPECT_FALSE(QFile::exists(QDir(work).filePath("x")));
}

TEST(StartProgramTest, AProgramThatCannotStartIsAFailure) {
    QTemporaryDir folder;
    QFile notExecutable(folder.filePath("plain-file"));
    ASSERT_TRUE(notExecutable.open(QIODevice::WriteOnly));
    notExecutable.close();
    for (const QString& program :
         {QString(), folder.filePath("missing"), notExecutable.fileName(), folder.path()})
        EXPECT_THROW(platform::StartProgram(program, {}, {}), platform::PlatformError)
            << program.toStdString();
}

}  // namespace
