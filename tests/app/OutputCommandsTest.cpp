/*
 * Runs the open, save, print and copy commands from the toolbar and the menu with no picture
 * loaded, then checks that a failed print does not stop the program from ending. Scripted handlers
 * answer the message boxes and file dialogs.
 */
#include <QAction>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

#include "output/frmPrintScreen.h"
#include "platform/toolkit/ModalSeam.h"
#include "platform/toolkit/PictureSurface.h"
#include "platform/toolkit/Toolbar.h"
#include "support/MainWindowFixture.h"

using platform::ModalSeam::ShownMessage;

using OutputCommandsTest = MainWindowFixture;

TEST_F(OutputCommandsTest, MenuAndToolbarRunTheOutputCommands) {
    QStringList titles;
    platform::ModalSeam::scriptMessageBoxes(
        [&](const ShownMessage& message) { titles << message.title; });
    int dialogs = 0;
    platform::ModalSeam::scriptDialogs([&](QDialog& dialog) {
        ++dialogs;
        EXPECT_NE(qobject_cast<QFileDialog*>(&dialog), nullptr);
        dialog.reject();
    });
    // Toolbar buttons 2, 3, 8 and 9: Open, SaveIt, Print, Copy.
    for (int index : {2, 3, 8, 9}) window->Toolbar1_ButtonClick(window->Toolbar1->Buttons(index));
    for (QAction* entry : {window->mnuOpen, window->mnuSave, window->mnuPrint, window->mnuCopy})
        entry->trigger();
    platform::ModalSeam::reset();
    // Only Open gets as far as a file dialog, once from each path; the other three commands report
    // that there is nothing to work on.
    EXPECT_EQ(dialogs, 2);
    const QStringList expected{"Nothing To Save", "Nothing To Print", "Nothing To Copy"};
    EXPECT_EQ(titles, expected + expected);
}

TEST_F(OutputCommandsTest, APageLeftLoadedByAFailedPrintDoesNotKeepTheProgramRunning) {
    QTemporaryDir nowhere;
    // Points CUPS at a socket path that does not exist, so printing fails whatever printers the
    // machine has.
    qputenv("CUPS_SERVER",
            QDir(nowhere.path()).filePath(QStringLiteral("no-server")).toLocal8Bit());
    window->Picture2->setPicture(solidPicture(30, 20));
    window->mnuPrint->trigger();
    // The print form must still be loaded, or the rest would prove nothing.
    ASSERT_NE(window->copyAndPrint().printScreen(), nullptr);

    // The event loop ends when the main window goes; a bound ends it otherwise.
    bool boundReached = false;
    QTimer::singleShot(0, window.get(), [this] { window->mnuExit->trigger(); });
    QTimer::singleShot(10000, qApp, [&] {
        boundReached = true;
        QCoreApplication::quit();
    });
    QApplication::exec();
    EXPECT_FALSE(boundReached);
}
