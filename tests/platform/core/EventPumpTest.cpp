#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTemporaryDir>

#include "platform/core/StartProgram.h"
#include "support/TestEnvironment.h"

// The test program's main makes its application object as the program's does: Qt's own
// dispatcher for this process, and nothing of that choice for the programs it starts.
TEST(EventPumpTest, TheDispatcherChoiceStaysWithThisProcess) {
    const QByteArray dispatcher = QCoreApplication::eventDispatcher()->metaObject()->className();
    EXPECT_FALSE(dispatcher.contains("Glib")) << dispatcher.constData();

    QTemporaryDir folder;
    const QString program =
        testing_support::writeScript(folder.filePath("record-environment"),
                                     "#!/bin/sh\nprintf '%s' \"${QT_NO_GLIB-unset}\" > \"$0.tmp\" "
                                     "&& mv \"$0.tmp\" \"$0.txt\"\n");

    platform::StartProgram(program, {}, folder.path());

    EXPECT_EQ(testing_support::waitForFileContents(program + ".txt"), "unset");
}
