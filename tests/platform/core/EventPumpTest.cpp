#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "platform/core/StartProgram.h"
#include "support/TestEnvironment.h"

// The test program's main makes its application object as the program's does: Qt's own
// dispatcher for this process, and nothing of that choice for the programs it starts.
TEST(EventPumpTest, TheDispatcherChoiceStaysWithThisProcess) {
    const QByteArray dispatcher = QCoreApplication::eventDispatcher()->metaObject()->className();
    EXPECT_FALSE(dispatcher.contains("Glib")) << dispatcher.constData();

    QTemporaryDir folder;
    const QString program = folder.filePath("record-environment");
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(
        "#!/bin/sh\nprintf '%s' \"${QT_NO_GLIB-unset}\" > \"$0.tmp\" && mv \"$0.tmp\" "
        "\"$0.txt\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    platform::StartProgram(program, {}, folder.path());

    ASSERT_TRUE(testing_support::waitFor([&] { return QFile::exists(program + ".txt"); }));
    QFile written(program + ".txt");
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "unset");
}
