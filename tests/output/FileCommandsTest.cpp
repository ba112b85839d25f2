/*
 * Runs Open and Save As against real file dialogs that a script answers, with real files in a
 * temporary folder. Each dialog is first recorded as it came up, then given the next scripted
 * choice, so a test lists its choices, calls the commands in the same order and afterwards
 * compares the recorded dialogs, messages and reported file names. Much of what is checked is
 * carried from one dialog to the next: the filter, the proposed name and the folder.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QMainWindow>
#include <QTemporaryDir>
#include <vector>

#include "output/FileCommands.h"
#include "platform/pictureio/PictureFiles.h"
#include "platform/toolkit/Form.h"
#include "platform/toolkit/ModalSeam.h"
#include "platform/toolkit/PictureSurface.h"
#include "support/ScratchMount.h"

using platform::PictureObject;
using platform::ModalSeam::ShownMessage;

namespace {

PictureObject filled(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return PictureObject(image);
}

// What a dialog showed when it came up.
struct ShownDialog {
    QStringList filters;
    QString selectedFilter;
    QString nameBox;  // the file the dialog would take as it stands
    bool save = false;
    QString folder;  // the folder it opened in
};

// The main window's parts the commands work on, and a person who answers each dialog
// with the next scripted choice: a path to choose (with the filter entry to select), or
// an empty path to cancel.
class FileCommandsTest : public ::testing::Test {
protected:
    struct Choice {
        QString path;
        int filter = 0;  // 1-based entry to select before answering; 0 leaves it
    };

    void SetUp() override {
        platform::ModalSeam::scriptDialogs([this](QDialog& dialog) {
            // Casting to a reference throws if a command brings up some other kind of dialog.
            auto& files = dynamic_cast<QFileDialog&>(dialog);
            // The state is recorded before the choice touches the dialog. The values are in the
            // order of ShownDialog's fields.
            shown.push_back(
                {files.nameFilters(), files.selectedNameFilter(), files.selectedFiles().value(0),
                 files.acceptMode() == QFileDialog::AcceptSave, files.directory().absolutePath()});
            // A dialog more than the script expects fails here, before front() is called on an
            // empty list.
            ASSERT_FALSE(choices.empty());
            const Choice choice = choices.front();
            choices.erase(choices.begin());
            // The entry is selected before a cancel as well, so a test can change the filter and
            // then cancel.
            if (choice.filter > 0) files.selectNameFilter(files.nameFilters()[choice.filter - 1]);
            if (choice.path.isEmpty()) {
                files.reject();
                return;
            }
            files.selectFile(choice.path);
            // QFileDialog makes accept() protected, while QDialog has it public. The call through
            // the base class still reaches the file dialog's override.
            static_cast<QDialog&>(files).accept();  // runs the file dialog's own checks
        });
        platform::ModalSeam::scriptMessageBoxes(
            [this](const ShownMessage& message) { messages.push_back(message); });
    }
    // Both scripts capture this and must not outlive the fixture.
    void TearDown() override { platform::ModalSeam::reset(); }

    QString path(const QString& name) const { return folder.filePath(name); }

    QTemporaryDir folder;
    platform::Form<QMainWindow> window;
    // The window is the surface's parent and deletes it, so there is no delete here.
    platform::PictureSurface* Picture2 = new platform::PictureSurface(&window);
    QStringList fileNamesShown;
    // Built from the window, the surface and the name list, so it has to be declared after all
    // three. The callback collects each name the commands report for display.
    output::FileCommands commands{window, *Picture2,
                                  [this](const QString& name) { fileNamesShown.append(name); }};
    std::vector<Choice> choices;
    std::vector<ShownDialog> shown;
    std::vector<ShownMessage> messages;
};

}  // namespace

TEST_F(FileCommandsTest, OpenOffersThreeFiltersAndRemembersTheLastOneChosen) {
    Picture2->setAutoSize(true);
    const QString gif = path(QStringLiteral("a.gif"));
    platform::SavePicture(filled(12, 8, Qt::red), path(QStringLiteral("b.bmp")));
    // A GIF by content: ImageMagick is not needed, the loader only reads what it is given.
    ASSERT_TRUE(QFile::copy(path(QStringLiteral("b.bmp")), gif));

    // The first dialog comes up on entry 3 and is answered with entry 1. The second comes up on 1,
    // is switched to 2 and cancelled. The third comes up on 2 and is left alone.
    choices = {{gif, 1}, {{}, 2}, {{}, 0}};
    commands.Open();
    // The file is a bitmap named as a GIF, so a width of 12 shows that the content decides how it
    // is read, not the extension.
    EXPECT_EQ(Picture2->Picture().width(), 12);
    EXPECT_EQ(fileNamesShown, QStringList{"a.gif"});
    commands.Open();  // cancelled with the JPEG entry selected
    commands.Open();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].filters,
              (QStringList{"GIF Files (*.gif)", "JPEG Files(*.jpg)", "Bitmap Files (*.bmp)"}));
    EXPECT_FALSE(shown[0].save);
    EXPECT_EQ(shown[0].selectedFilter, QStringLiteral("Bitmap Files (*.bmp)"));
    EXPECT_EQ(shown[1].selectedFilter, QStringLiteral("GIF Files (*.gif)"));
    // The cancelled dialog's choice is remembered too.
    EXPECT_EQ(shown[2].selectedFilter, QStringLiteral("JPEG Files(*.jpg)"));
    EXPECT_EQ(commands.OpenFilterIndex, QStringLiteral("2"));
    // The path chosen before stays in the name box until a dialog comes back cancelled.
    EXPECT_EQ(shown[1].nameBox, gif);
    // Still one name: a cancelled Open reports nothing.
    EXPECT_EQ(fileNamesShown, QStringList{"a.gif"});
    EXPECT_TRUE(messages.empty());
}

TEST_F(FileCommandsTest, OpenOfAFileThatIsNoPictureChangesNothingSilently) {
    const PictureObject before = filled(5, 5, Qt::blue);
    Picture2->setPicture(before);
    const QString text = path(QStringLiteral("notes.bmp"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The text starts with a bitmap's two signature letters, so a check of those alone would not
    // be enough to refuse it.
    file.write("BM but not a bitmap");
    file.close();
    choices = {{text, 3}};
    commands.Open();
    // The same handle means the surface kept its picture and was not given an equal copy.
    EXPECT_EQ(Picture2->Picture().Handle(), before.Handle());
    EXPECT_TRUE(fileNamesShown.isEmpty());
    EXPECT_TRUE(messages.empty());
}

TEST_F(FileCommandsTest, SaveAsNumbersItsProposalsAndWritesTheNameAsGiven) {
    Picture2->setAutoSize(true);
    Picture2->setPicture(filled(20, 10, Qt::green));
    const QString typed = path(QStringLiteral("no extension"));
    // A cancel, a name without an extension, then an ordinary name.
    choices = {{{}, 0}, {typed, 0}, {path(QStringLiteral("x.bmp")), 0}};
    commands.SaveAs();
    EXPECT_TRUE(fileNamesShown.isEmpty());
    commands.SaveAs();
    EXPECT_EQ(fileNamesShown, QStringList{"no extension"});
    // The file is read back under the typed name, so the load fails if an extension was added to
    // it.
    EXPECT_EQ(platform::LoadPicture(typed).image().convertToFormat(QImage::Format_RGB32),
              Picture2->Image().image());
    commands.SaveAs();
    ASSERT_EQ(shown.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(shown[i].save);
        EXPECT_EQ(shown[i].filters, (QStringList{"Bitmap Files (*.bmp)", "PNG Files (*.png)"}));
        EXPECT_EQ(shown[i].selectedFilter, QStringLiteral("Bitmap Files (*.bmp)"));
        // The number goes up with every dialog shown, cancelled or not: the cancelled first one
        // used up 1, so the next proposes 2.
        EXPECT_EQ(QFileInfo(shown[i].nameBox).fileName(),
                  QStringLiteral("Screenshot %1").arg(i + 1));
    }
    EXPECT_EQ(commands.ScreenshotCounter, 3);
}

TEST_F(FileCommandsTest, SaveAsWritesPngFromItsEntryWithTheNameAsGiven) {
    QImage pixels(7, 5, QImage::Format_RGB32);
    // Red reaches 180 and green 200, so no value overflows and each of the 35 pixels has a colour
    // of its own. A swapped row or column would show.
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x) pixels.setPixel(x, y, qRgb(x * 30, y * 50, 99));
    Picture2->setAutoSize(true);
    Picture2->setPicture(PictureObject(pixels));
    // The surface has to hold exactly these pixels first, or a later difference could not be
    // blamed on the file.
    ASSERT_EQ(Picture2->Image().image(), pixels);
    const QString typed = path(QStringLiteral("typed without extension"));
    choices = {{typed, 2}, {path(QStringLiteral("after.bmp")), 0}};
    commands.SaveAs();
    QFile written(typed);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The typed name has no extension, so the signature bytes are what shows that the selected
    // entry decided the format.
    EXPECT_TRUE(written.read(8).startsWith("\x89PNG"));
    // The format is named because the file name gives no hint of it.
    EXPECT_EQ(QImage(typed, "png").convertToFormat(QImage::Format_RGB32), pixels);
    EXPECT_EQ(fileNamesShown, QStringList{"typed without extension"});

    // The next Save As offers the bitmap first again.
    commands.SaveAs();
    // Unlike Open, Save As does not keep the filter chosen last.
    EXPECT_EQ(shown[1].selectedFilter, QStringLiteral("Bitmap Files (*.bmp)"));
    EXPECT_EQ(platform::LoadPicture(path(QStringLiteral("after.bmp")))
                  .image()
                  .convertToFormat(QImage::Format_RGB32),
              pixels);
}

TEST_F(FileCommandsTest, SaveAsWithoutAPictureOnlySaysSo) {
    commands.SaveAs();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Please capture or load an image before saving."));
    EXPECT_EQ(messages[0].title, QStringLiteral("Nothing To Save"));
    EXPECT_EQ(messages[0].icon, platform::MsgIcon::Information);
    // The check for a picture comes before the dialog, so no proposal number is used up either.
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(commands.ScreenshotCounter, 0);
}

TEST_F(FileCommandsTest, SaveAsThatFailsSaysWhyAndKeepsTheCaption) {
    Picture2->setPicture(filled(20, 10, Qt::green));
    const QString where = path(QStringLiteral("read-only"));
    ASSERT_TRUE(QDir().mkpath(where));
    // Removing write permission from the folder would not stop root, but a read-only mount does.
    const testing_support::ScratchMount mount(where);
    if (!mount.mounted()) GTEST_SKIP() << "mounting a scratch file system needs root";
    ASSERT_TRUE(mount.makeReadOnly());
    const QString target = QDir(where).filePath(QStringLiteral("shot.bmp"));
    choices = {{target, 0}};
    commands.SaveAs();
    ASSERT_EQ(messages.size(), 1u);
    // The message has to name the full path as well as the system's reason.
    EXPECT_TRUE(messages[0].text.contains(target)) << messages[0].text.toStdString();
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("Read-only file system")))
        << messages[0].text.toStdString();
    EXPECT_EQ(messages[0].title, QStringLiteral("Save Image As"));
    // The name is reported only after a successful write, so the caption still belongs to the
    // earlier file.
    EXPECT_TRUE(fileNamesShown.isEmpty());
    EXPECT_FALSE(QFile::exists(target));
}

// Open's own folder is one of another system, and Save As has none: neither opens in the
// working folder, which for a copy started by New Window is the program's folder.
TEST_F(FileCommandsTest, DialogsWithoutAFolderOpenInPicturesThenWhereTheLastFileWasChosen) {
    QTemporaryDir home;
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Pictures")));
    // The new home has a Pictures folder, so the expected path does not depend on who runs the
    // test. The variable stays changed for the rest of the process.
    qputenv("HOME", home.path().toLocal8Bit());
    Picture2->setPicture(filled(20, 10, Qt::green));
    const QString chosen = path(QStringLiteral("kept.bmp"));
    // Open is cancelled, the first Save As picks a file, and the second is cancelled after its
    // folder is recorded.
    choices = {{{}, 0}, {chosen, 0}, {{}, 0}};
    commands.Open();
    commands.SaveAs();
    commands.SaveAs();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].folder, QDir(home.path()).filePath(QStringLiteral("Pictures")));
    // The cancelled Open chose no file, so Save As still starts in Pictures.
    EXPECT_EQ(shown[1].folder, QDir(home.path()).filePath(QStringLiteral("Pictures")));
    // The folder of kept.bmp, chosen in the dialog before, now takes the place of Pictures.
    EXPECT_EQ(shown[2].folder, folder.path());
}

TEST(FileCommandsBareNameTest, IsTheTextAfterTheLastSlash) {
    EXPECT_EQ(output::bareFileName(QStringLiteral("/home/me/Screenshot 3.bmp")),
              QStringLiteral("Screenshot 3.bmp"));
    // A backslash is an ordinary character of a name here.
    EXPECT_EQ(output::bareFileName(QStringLiteral("/srv/pub\\x\\b.jpg")),
              QStringLiteral("pub\\x\\b.jpg"));
    // A name without a slash is an error and is not returned as it stands, so callers have to pass
    // a path with a folder in it.
    EXPECT_THROW(output::bareFileName(QStringLiteral("shot.bmp")), platform::PlatformError);
}
