/*
 * Checks the Copy and Print commands by where the picture ends up: on the clipboard as another
 * program reads it, and on a printed page turned back into pixels. The fixture binds the commands
 * to a bare picture surface and records message boxes instead of showing them, so a test sets a
 * picture, runs a command and looks at the messages and the output. The page form's lifetime is
 * checked too: it is gone after a successful print and kept after a failed one.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <vector>

#include "output/CopyAndPrint.h"
#include "output/frmPrintScreen.h"
#include "platform/toolkit/ModalSeam.h"
#include "platform/toolkit/PictureSurface.h"
#include "support/ExternalProgram.h"
#include "support/TestEnvironment.h"

using platform::PictureObject;
using platform::ModalSeam::ShownMessage;
using testing_support::runProgram;
using testing_support::waitFor;

namespace {

// A picture whose top-left quarter is blue and the rest red, so its corner can be found
// on a printed page.
PictureObject marked(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    // The halves are whole-number divisions, so a 400 by 240 picture gets a blue block of 200 by
    // 120.
    for (int y = 0; y < height / 2; ++y)
        for (int x = 0; x < width / 2; ++x) image.setPixel(x, y, qRgb(0, 0, 255));
    return PictureObject(image);
}

class CopyAndPrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ModalSeam::scriptMessageBoxes(
            [this](const ShownMessage& message) { messages.push_back(message); });
    }
    // The script captures this, so it has to be removed before the fixture is destroyed.
    void TearDown() override { platform::ModalSeam::reset(); }

    // The commands are built from this surface, so it has to be declared before them.
    platform::PictureSurface Picture2;
    output::CopyAndPrint commands{Picture2};
    std::vector<ShownMessage> messages;
};

// The limits leave room for small colour shifts in printing and rendering. A blended edge pixel
// such as (128, 0, 128) counts as neither blue nor red.
bool isBlue(QRgb pixel) { return qBlue(pixel) > 200 && qRed(pixel) < 60 && qGreen(pixel) < 60; }
bool isRed(QRgb pixel) { return qRed(pixel) > 200 && qBlue(pixel) < 60 && qGreen(pixel) < 60; }

}  // namespace

TEST_F(CopyAndPrintTest, WithoutAPictureEachCommandOnlySaysSo) {
    // Text put there first makes it visible if a refused Copy clears or replaces the clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("earlier content"));
    commands.Copy();
    commands.Print();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text,
              QStringLiteral("Please capture or load an image before copying to clipboard."));
    EXPECT_EQ(messages[0].title, QStringLiteral("Nothing To Copy"));
    EXPECT_EQ(messages[1].text, QStringLiteral("Please capture or load an image before printing."));
    EXPECT_EQ(messages[1].title, QStringLiteral("Nothing To Print"));
    for (const ShownMessage& message : messages)
        EXPECT_EQ(message.icon, platform::MsgIcon::Information);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("earlier content"));
    // A refused Print must not even load the page form.
    EXPECT_EQ(commands.printScreen(), nullptr);
}

TEST_F(CopyAndPrintTest, CopyPutsOnlyThePictureOnTheClipboardAndConfirms) {
    // The earlier text has to be gone afterwards, which shows that Copy replaces the clipboard's
    // content and does not add to it.
    QGuiApplication::clipboard()->setText(QStringLiteral("earlier content"));
    const PictureObject picture = marked(50, 30);
    Picture2.setPicture(picture);
    commands.Copy();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text,
              QStringLiteral("Image saved to Windows clipboard.  Use Paste or CTL+V in another "
                             "application, such as Word, to paste image from clipboard."));
    EXPECT_EQ(messages[0].title, QStringLiteral("Copy Image to Clipboard"));
    EXPECT_EQ(messages[0].icon, platform::MsgIcon::Information);
    // xclip is a separate client of the display, so this sees what other programs are offered, not
    // what this process remembers.
    const auto pasted =
        runProgram(QStringLiteral("xclip"),
                   {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                    QStringLiteral("image/png"), QStringLiteral("-o")});
    // PNG keeps pixels exactly, so equality can be asked for. The decoder picks its own pixel
    // format, hence the conversion.
    EXPECT_EQ(QImage::fromData(pasted.output).convertToFormat(QImage::Format_RGB32),
              picture.image());
    const auto text =
        runProgram(QStringLiteral("xclip"),
                   {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                    QStringLiteral("UTF8_STRING"), QStringLiteral("-o")});
    // With no text on offer xclip has nothing to write to its output.
    EXPECT_TRUE(text.output.isEmpty());
}

TEST_F(CopyAndPrintTest, PrintPutsThePictureAtThePagesTopLeftAndUnloadsThePage) {
    const QString pdfFolder = qEnvironmentVariable("MORROWICK_TEST_PDF_DIR");
    if (pdfFolder.isEmpty()) GTEST_SKIP() << "needs the test command's CUPS server";
    const QDir printed(pdfFolder);
    // The folder may hold pages of earlier jobs, so the new file is found by comparing with this
    // list.
    const QStringList before = printed.entryList({QStringLiteral("*.pdf")}, QDir::Files);

    Picture2.setPicture(marked(400, 240));
    commands.Print();
    EXPECT_TRUE(messages.empty());
    // A successful print unloads the page: the next one starts from its design state.
    EXPECT_EQ(commands.printScreen(), nullptr);

    QString pdf;
    ASSERT_TRUE(waitFor(
        [&] {
            // The file's name can appear before its content is complete, so the wait goes on until
            // pdfinfo can read it.
            const QStringList now = printed.entryList({QStringLiteral("*.pdf")}, QDir::Files);
            for (const QString& name : now)
                if (!before.contains(name)) pdf = printed.filePath(name);
            return !pdf.isEmpty() && QFileInfo(pdf).size() > 0 &&
                   runProgram(QStringLiteral("pdfinfo"), {pdf}).exitCode == 0;
        },
        std::chrono::seconds(60)));
    QTemporaryDir pages;
    const QString prefix = QDir(pages.path()).filePath(QStringLiteral("page"));
    // At 30 dots per inch an inch of the page is 30 pixels. The single-file option keeps a page
    // number out of the name, so the result is the prefix plus .png.
    ASSERT_EQ(runProgram(QStringLiteral("pdftoppm"),
                         {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-png"),
                          QStringLiteral("-singlefile"), pdf, prefix})
                  .exitCode,
              0);
    const QImage page(prefix + QStringLiteral(".png"));
    ASSERT_FALSE(page.isNull());

    // The picture's blue corner is the first thing on the page from its top-left, inside
    // the margin; its red rest follows to the right and below; the page is white beyond.
    QRect blue, red;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QRgb pixel = page.pixel(x, y);
            // Uniting with an empty rectangle gives the other one, so these grow into the bounding
            // boxes of each colour.
            if (isBlue(pixel)) blue |= QRect(x, y, 1, 1);
            if (isRed(pixel)) red |= QRect(x, y, 1, 1);
        }
    ASSERT_FALSE(blue.isEmpty());
    ASSERT_FALSE(red.isEmpty());
    const int inch = 30;
    EXPECT_LT(blue.left(), inch);
    EXPECT_LT(blue.top(), inch);
    // Red lies to the right of the blue block and below it, so its bounding box is that of the
    // whole picture and shares the blue corner. That is why red's proportions can be compared with
    // 400 to 240, and why it is twice as wide as blue.
    EXPECT_EQ(red.topLeft(), blue.topLeft());
    EXPECT_NEAR(double(red.width()) / red.height(), 400.0 / 240.0, 0.1);
    EXPECT_NEAR(double(red.width()) / blue.width(), 2.0, 0.1);
    EXPECT_LT(red.right(), page.width() / 2);
    EXPECT_EQ(page.pixel(page.width() - inch, page.height() - inch), qRgb(255, 255, 255));
}

TEST_F(CopyAndPrintTest, PrintWithoutAPrinterShowsNothingAndKeepsThePageLoaded) {
    // Each test runs in a process of its own, so this server stays the only one it sees.
    QTemporaryDir nowhere;
    // Nothing is ever created at this path in the new folder, so the connection fails even on a
    // machine with working printers.
    qputenv("CUPS_SERVER",
            QDir(nowhere.path()).filePath(QStringLiteral("no-server")).toLocal8Bit());
    Picture2.setPicture(marked(40, 20));
    commands.Print();
    EXPECT_TRUE(messages.empty());
    output::frmPrintScreen* page = commands.printScreen();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->isVisible());
    commands.Print();
    // The second attempt has to reuse the loaded page and not make another.
    EXPECT_EQ(commands.printScreen(), page);
    EXPECT_TRUE(messages.empty());
}
