/*
 * Tests the About dialog from its text helpers up to the programs and links it starts. The fixture
 * builds on StoreFixture, records message boxes in a list and creates a new dialog for each test.
 * Tests of the system information lookup first write the machine-wide store as a registry export
 * file, then call the dialog and look at its return values, the recorded messages or a marker file
 * left by a started script. Link tests put an object in place of the desktop's URL handlers, so a
 * click ends in a list of URLs to compare.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <optional>

#include "about/frmAbout.h"
#include "platform/core/PlatformError.h"
#include "platform/toolkit/Label.h"
#include "platform/toolkit/ModalSeam.h"
#include "platform/toolkit/PictureSurface.h"
#include "support/StoreFixture.h"
#include "support/TestEnvironment.h"

using about::frmAbout;
using platform::HKEY_LOCAL_MACHINE;
using platform::ModalSeam::ShownMessage;
using namespace testing_support;

namespace {

// The lookup asks these keys in turn: the value PATH under the first names the program itself, the
// value MSINFO under the second names the folder that holds it.
const QString kToolKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
const QString kLocationKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");
const QString kUnavailable = QStringLiteral("System Information Is Unavailable At This Time");

// One value of the machine-wide store as the export format writes any type: hex(type):,
// in the older format whose text types are single-byte text, so the bytes are the data.
struct MachineValue {
    QString key;
    QString name;
    platform::DWORD type;
    // Exactly the bytes to store; no NUL is added, so each test decides whether a text ends in
    // one.
    QByteArray data;
};

// Writes the whole store from the list, with a section header for each value even when keys
// repeat; an empty list gives a store with no values. A REG_DWORD named Number holding 0x0105
// comes out as "Number"=hex(4):05,01,00,00.
void writeMachineStore(const std::vector<MachineValue>& values) {
    std::string text = "REGEDIT4\n\n";
    for (const MachineValue& value : values) {
        QStringList bytes;
        // The cast keeps bytes from 80 up from counting as negative, and the padding writes 1 as
        // 01, since the format wants two digits a byte.
        for (const char byte : value.data)
            bytes << QStringLiteral("%1").arg(std::uint8_t(byte), 2, 16, QLatin1Char('0'));
        // Key and name go in without escaping, so a name used here must hold no quote or
        // backslash.
        text += "[HKEY_LOCAL_MACHINE\\" + value.key.toStdString() + "]\n\"" +
                value.name.toStdString() + "\"=hex(" +
                QString::number(value.type, 16).toStdString() +
                "):" + bytes.join(',').toStdString() + "\n\n";
    }
    writeFileBytes(QDir(machineStoreFolder()).filePath("registry.reg"), text);
}

// Both helpers stop at the first NUL of the literal; data with zero bytes inside needs a
// QByteArray with an explicit length, as the numbers below have.
QByteArray text(const char* characters) { return QByteArray(characters); }
QByteArray textWithNul(const char* characters) { return QByteArray(characters) + '\0'; }

// Receives what the dialog hands to the desktop's URL handler.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    // The handlers are registered for the whole process and find the slot by its name "open", so
    // the slot must keep that name and its QUrl parameter.
    OpenedUrls() {
        for (const char* scheme : {"mailto", "https"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
    }
    // Without this the process-wide registration would outlast the object it points to.
    ~OpenedUrls() override {
        for (const char* scheme : {"mailto", "https"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls << url; }
};

// The base class sets up first and tears down last, so the dialog is created with the store
// fixture already in place.
class AboutDialogTest : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        // The callback captures the fixture, so TearDown has to reset the seam before the fixture
        // goes away.
        platform::ModalSeam::scriptMessageBoxes(
            [&](const ShownMessage& shown) { messages << shown; });
        dialog = std::make_unique<frmAbout>();
    }
    void TearDown() override {
        platform::ModalSeam::reset();
        StoreFixture::TearDown();
    }

    // Waits until the window is on screen, which the simulated clicks and isVisible() checks
    // depend on. A failed assertion here returns from this helper only and does not stop the
    // calling test.
    void showDialog() {
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }

    // A program that leaves a file beside itself when it runs, and that file's path.
    QString makeTool(const QString& folder, const QString& name) {
        const QString path = QDir(folder).filePath(name);
        QFile script(path);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        // The marker's name comes from the script's own path, so first-tool leaves
        // first-tool.started and a test can tell which of two tools ran.
        script.write("#!/bin/sh\n: > \"$0.started\"\n");
        script.close();
        // Without the owner's execute bit the file could not be started as a program.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    // Declared before the dialog, so it outlives the dialog when the fixture is destroyed.
    QList<ShownMessage> messages;
    std::unique_ptr<frmAbout> dialog;
};

// These helpers are static and need no dialog, hence a plain TEST without the fixture. The
// revision is written without padding: 2 and 7 give 2.7, not 2.07.
TEST(AboutDialogTextsTest, VersionShowsMajorAndRevisionAndCopyrightTurnsItsMarks) {
    const struct {
        int major, revision;
        const char* expected;
    } versions[] = {{5, 151, "version 5.151"}, {2, 7, "version 2.7"}, {0, 0, "version 0.0"}};
    for (const auto& entry : versions)
        EXPECT_EQ(frmAbout::versionText(entry.major, entry.revision).toStdString(), entry.expected);

    // Only a backslash directly followed by a small n becomes a line break (CR LF), and only a
    // small (c) becomes the sign. The doubled backslashes are C++ escapes for a single one in the
    // input.
    const struct {
        const char* legal;
        const char* expected;
    } copyrights[] = {
        {"First line\\nSecond line (c)", "First line\r\nSecond line \u00A9"},
        {"(C) stays, (c) turns", "(C) stays, \u00A9 turns"},
        {"\\N and \\ n stay", "\\N and \\ n stay"},
        {"(c)(c)\\n\\n", "\u00A9\u00A9\r\n\r\n"},
        {"", ""},
    };
    for (const auto& entry : copyrights)
        EXPECT_EQ(frmAbout::copyrightText(QString::fromUtf8(entry.legal)).toStdString(),
                  entry.expected);
}

TEST_F(AboutDialogTest, LoadFillsTheLabelsFromTheVersionRecord) {
    EXPECT_EQ(dialog->Caption().toStdString(), "About ");
    EXPECT_EQ(dialog->lblTitle->Caption().toStdString(), "Ostrevan");
    EXPECT_EQ(dialog->lblVersion->Caption().toStdString(), "version 5.151");
    EXPECT_EQ(dialog->lblCopyright->Caption().toStdString(),
              "Copyright \u00A9 2026 Kelderwyn Software");
    EXPECT_EQ(dialog->lblComments->Caption().toStdString(), "Ostrevan");
    EXPECT_EQ(dialog->lblHomePage->Caption().toStdString(), "WebSite");
    EXPECT_EQ(dialog->lblEMail->Caption().toStdString(), "Email me");
    EXPECT_EQ(dialog->cmdSysInfo->text().toStdString(), "&System Info...");
    EXPECT_EQ(dialog->cbOK->text().toStdString(), "OK");
    // The blanks leave a gap for the first link: this label spans 240 to 4215 twips, and the links
    // start inside it at 2040 and 3120.
    EXPECT_TRUE(dialog->lblTittel->Caption().endsWith(QString(20, ' ') + "or "));
    // The text box is checked only for having some text, so its wording can change without
    // touching this test.
    EXPECT_TRUE(dialog->Text1->isReadOnly());
    EXPECT_FALSE(dialog->Text1->toPlainText().isEmpty());
}

TEST_F(AboutDialogTest, ControlsStandAtTheirPlacesInTwips) {
    // Places and sizes are in twips, converted below for comparison with the widgets' pixels. A
    // width of -1 marks a control whose size is not checked.
    const struct {
        const char* name;
        QWidget* control;
        float left, top, width, height;
    } controls[] = {
        {"picLogo", dialog->picLogo, 240, 240, 2025, 1830},
        {"picLogo2", dialog->picLogo2, 240, 240, 2025, 1830},
        {"lblTitle", dialog->lblTitle, 2400, 200, 4155, 360},
        {"lblVersion", dialog->lblVersion, 2440, 500, 4155, 360},
        {"lblCopyright", dialog->lblCopyright, 2400, 840, 3735, 255},
        {"lblComments", dialog->lblComments, 2400, 1300, 4815, 855},
        {"imgNorm", dialog->imgNorm, 6360, 240, 840, 840},
        {"Text1", dialog->Text1, 240, 2280, 6975, 1455},
        {"Frame1", dialog->Frame1, 240, 3960, 6975, 40},
        {"lblTittel", dialog->lblTittel, 240, 4200, 3975, 255},
        {"cmdSysInfo", dialog->cmdSysInfo, 4920, 4080, 1245, 375},
        {"cbOK", dialog->cbOK, 6240, 4080, 975, 375},
        // The links size themselves to their captions.
        {"lblHomePage", dialog->lblHomePage, 2040, 4200, -1, -1},
        {"lblEMail", dialog->lblEMail, 3120, 4200, -1, -1},
    };
    // At 15 twips a pixel the form's 7455 by 4590 is 497 by 306. Values that do not divide evenly
    // are rounded: a top of 200 gives 13, a height of 40 gives 3.
    const auto pixels = [](float twips) { return qRound(twips / 15); };
    EXPECT_EQ(dialog->size(), QSize(pixels(7455), pixels(4590)));
    for (const auto& entry : controls) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(entry.control->pos(), QPoint(pixels(entry.left), pixels(entry.top)));
        if (entry.width >= 0) {
            EXPECT_EQ(entry.control->size(), QSize(pixels(entry.width), pixels(entry.height)));
        }
    }
    // Both logos share one rectangle, so visibility alone decides which is seen. Visible() is
    // asked because the dialog is not shown in this test, and isVisible() would be false for both.
    EXPECT_TRUE(dialog->picLogo->Visible());
    EXPECT_FALSE(dialog->picLogo2->Visible());
}

// Covers both ways a release can arrive: at the logo that has just appeared, and at the one that
// took the press.
TEST_F(AboutDialogTest, HoldingAButtonOnTheLogoShowsThePressedLogo) {
    showDialog();
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        SCOPED_TRACE(button);
        // The events go to the surface's container() widget, not to the surface itself.
        QTest::mousePress(dialog->picLogo->container(), button);
        EXPECT_TRUE(dialog->picLogo2->isVisible());
        EXPECT_FALSE(dialog->picLogo->isVisible());
        // The release reaches whichever logo stands under the pointer now.
        QTest::mouseRelease(dialog->picLogo2->container(), button);
        EXPECT_TRUE(dialog->picLogo->isVisible());
        EXPECT_FALSE(dialog->picLogo2->isVisible());
    }
    // Here the release goes to the logo that was pressed and is hidden by now; it must bring the
    // normal logo back as well.
    QTest::mousePress(dialog->picLogo->container(), Qt::LeftButton);
    QTest::mouseRelease(dialog->picLogo->container(), Qt::LeftButton);
    EXPECT_TRUE(dialog->picLogo->isVisible());
    EXPECT_FALSE(dialog->picLogo2->isVisible());
}

// Return and Escape must work by clicking the OK button, not merely by closing the window, so each
// way is checked for the button's signal as well as for the dialog's disappearance.
TEST_F(AboutDialogTest, OkEnterAndEscCloseTheDialog) {
    const std::function<void()> closers[] = {
        [&] { QTest::mouseClick(dialog->cbOK, Qt::LeftButton); },
        [&] { QTest::keyClick(dialog.get(), Qt::Key_Return); },
        [&] { QTest::keyClick(dialog.get(), Qt::Key_Escape); },
    };
    for (const auto& close : closers) {
        // The trace shows the position in the list: 0 for the click, 1 for Return, 2 for Escape.
        SCOPED_TRACE(&close - closers);
        // Each way closes its dialog, so the next one needs a new one. The closers read the member
        // when they run and therefore act on the replacement.
        dialog = std::make_unique<frmAbout>();
        showDialog();
        bool okPressed = false;
        QObject::connect(dialog->cbOK, &QPushButton::clicked, [&] { okPressed = true; });
        close();
        EXPECT_TRUE(okPressed);
        EXPECT_TRUE(waitFor([&] { return !dialog->isVisible(); }));
    }
}

TEST_F(AboutDialogTest, LinksOpenTheWebSiteAndAMailWithAnEncodedSubject) {
    // Must exist before the first click, or the links would go to the desktop's real handlers.
    OpenedUrls opened;
    showDialog();
    QTest::mouseClick(dialog->lblHomePage, Qt::LeftButton);
    QTest::mouseClick(dialog->lblEMail, Qt::LeftButton);
    // A title with the marks of an address's query may not add to or change the address.
    dialog->lblTitle->setCaption(QStringLiteral("Ostrevan & co?cc=x@example.com#"));
    QTest::mouseClick(dialog->lblEMail, Qt::LeftButton);

    // Stops the test here if a click opened nothing, since the indexing below needs three entries.
    ASSERT_EQ(opened.urls.size(), 3);
    EXPECT_EQ(opened.urls[0], QUrl(QStringLiteral("https://kelderwyn.example/")));
    EXPECT_EQ(dialog->lblHomePage->ToolTipText(), QStringLiteral("https://kelderwyn.example/"));
    EXPECT_EQ(dialog->lblEMail->ToolTipText(), QStringLiteral("support@kelderwyn.example"));
    // Blanks must travel as %20.
    EXPECT_EQ(opened.urls[1].toEncoded().toStdString(),
              "mailto:support@kelderwyn.example?subject=I%20have%20question%20on%20Ostrevan");
    // Left unencoded, the title's & would split the subject into a second query item and its #
    // would start a fragment; the checks below rule out both.
    const QUrl hostile = opened.urls[2];
    EXPECT_EQ(hostile.path(), QStringLiteral("support@kelderwyn.example"));
    EXPECT_FALSE(hostile.hasFragment());
    const QUrlQuery query(hostile);
    EXPECT_EQ(query.queryItems().size(), 1);
    EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded).toStdString(),
              "I have question on Ostrevan & co?cc=x@example.com#");
}

TEST_F(AboutDialogTest, GetKeyValueReadsTextsAndNumbersOfTheMachineStore) {
    const QString key = QStringLiteral("SOFTWARE\\Test");
    // One byte more than the 1024 that the lookup accepts.
    const QByteArray large(1025, 'x');
    writeMachineStore({
        {key, "WithNul", platform::REG_SZ, textWithNul("/usr/bin/hardinfo")},
        {key, "WithoutNul", platform::REG_SZ, text("/usr/bin/hardinfo")},
        {key, "Number", platform::REG_DWORD, QByteArray("\x05\x01\x00\x00", 4)},
        {key, "HighNumber", platform::REG_DWORD, QByteArray("\x01\x02\x03\x04", 4)},
        {key, "Binary", platform::REG_BINARY, text("\x01\x02")},
        {key, "Large", platform::REG_SZ, large},
        {key, "Empty", platform::REG_SZ, QByteArray()},
    });
    // Three outcomes are told apart: a text or number is found and replaces the passed text,
    // another type counts as found but leaves it alone, and a failure returns false and empties
    // it. Numbers come back in decimal from little-endian bytes: 05 01 00 00 is 5 + 256 = 261, and
    // 01 02 03 04 is 0x04030201 = 67305985.
    const struct {
        const char* what;
        QString key;
        const char* name;
        bool found;
        const char* text;
    } cases[] = {
        {"text with its NUL", key, "WithNul", true, "/usr/bin/hardinfo"},
        {"text without its NUL", key, "WithoutNul", true, "/usr/bin/hardinfo"},
        {"number 0x0105", key, "Number", true, "261"},
        {"number with a high byte", key, "HighNumber", true, "67305985"},
        {"other type leaves the text", key, "Binary", true, "as passed"},
        {"larger than 1024 bytes", key, "Large", false, ""},
        {"missing value", key, "Missing", false, ""},
        {"missing key", key + "\\Missing", "WithNul", false, ""},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        // A recognisable starting text shows whether the call left it, replaced it or emptied it.
        QString value = QStringLiteral("as passed");
        EXPECT_EQ(dialog->GetKeyValue(HKEY_LOCAL_MACHINE, entry.key, entry.name, value),
                  entry.found);
        EXPECT_EQ(value.toStdString(), entry.text);
    }
    // A text value of zero bytes is neither found nor missing but throws. StartSysInfo must turn
    // that into its message, which the zero-byte case of the next test checks.
    QString value;
    EXPECT_THROW(dialog->GetKeyValue(HKEY_LOCAL_MACHINE, key, "Empty", value),
                 platform::PlatformError)
        << "a value of zero bytes";
}

// The first location decides whenever it has a value, even one that names no program; the second
// is asked only when the first is absent. Relative folders and bare names in the working folder
// must not start anything, while a bare name found along PATH must.
TEST_F(AboutDialogTest, StartSysInfoStartsTheToolOfTheFirstOrSecondLocation) {
    QTemporaryDir folder;
    // Two tools with different names, so the marker file shows which location was used.
    const QString firstTool = makeTool(folder.path(), "first-tool");
    const QString toolInFolder = makeTool(folder.path(), frmAbout::kSysInfoFileName);
    // This folder exists but holds no tool, which sets a missing file apart from a missing folder.
    const QString emptyFolder = QDir(folder.path()).filePath("empty");
    QDir().mkpath(emptyFolder);
    const QByteArray folderPath = folder.path().toUtf8();

    // Where the program was started, and the search path, for the cases that name the tool
    // by a bare name or relative to a folder.
    const QString startedIn = QDir::currentPath();
    // The search path and the working folder belong to the whole process, so each case puts them
    // back after its call.
    const QByteArray searchPath = qgetenv("PATH");
    // The expandable-text case names this variable between percent signs and must end up in the
    // tools folder.
    qputenv("MORROWICK_TEST_TOOLS", folderPath);
    enum class Started { InTheToolsFolder, Elsewhere };
    const struct {
        const char* what;
        std::vector<MachineValue> store;
        // The tool that must run, or nothing when the unavailable message is expected instead.
        std::optional<QString> started;
        // The defaults let a case that does not depend on the working folder or search path leave
        // both out.
        Started from = Started::Elsewhere;
        bool toolsOnPath = false;
    } cases[] = {
        {"first location names a program",
         {{kToolKey, "PATH", platform::REG_SZ, textWithNul(firstTool.toUtf8())},
          {kLocationKey, "MSINFO", platform::REG_SZ, textWithNul(folderPath)}},
         firstTool},
        {"first location names no program: no fallback",
         {{kToolKey, "PATH", platform::REG_SZ, textWithNul(folderPath + "/missing")},
          {kLocationKey, "MSINFO", platform::REG_SZ, textWithNul(folderPath)}},
         std::nullopt},
        {"second location holds the tool",
         {{kLocationKey, "MSINFO", platform::REG_SZ, textWithNul(folderPath)}},
         toolInFolder},
        {"second location lacks the tool",
         {{kLocationKey, "MSINFO", platform::REG_SZ, textWithNul(emptyFolder.toUtf8())}},
         std::nullopt},
        {"first location of another type",
         {{kToolKey, "PATH", platform::REG_BINARY, text("\x01")}},
         std::nullopt},
        {"first location of zero bytes",
         {{kToolKey, "PATH", platform::REG_SZ, QByteArray()}},
         std::nullopt},
        {"neither location", {}, std::nullopt},
        {"second location as an expandable text",
         {{kLocationKey, "MSINFO", platform::REG_EXPAND_SZ, textWithNul("%MORROWICK_TEST_TOOLS%")}},
         toolInFolder},
        {"second location relative to the working folder",
         {{kLocationKey, "MSINFO", platform::REG_SZ, textWithNul(".")}},
         std::nullopt,
         Started::InTheToolsFolder},
        {"first location a bare name along PATH",
         {{kToolKey, "PATH", platform::REG_SZ, textWithNul("first-tool")}},
         firstTool,
         Started::Elsewhere,
         true},
        {"first location a bare name in the working folder only",
         {{kToolKey, "PATH", platform::REG_SZ, textWithNul("first-tool")}},
         std::nullopt,
         Started::InTheToolsFolder},
        {"first location relative to the working folder",
         {{kToolKey, "PATH", platform::REG_SZ, textWithNul("./first-tool")}},
         std::nullopt,
         Started::InTheToolsFolder},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        // A marker left by an earlier case would make a later one pass without its tool having
        // run.
        for (const QString& tool : {firstTool, toolInFolder}) QFile::remove(tool + ".started");
        messages.clear();
        // One dialog serves all cases, so StartSysInfo has to look at the store on each call
        // rather than keep what it found before.
        writeMachineStore(entry.store);
        QDir::setCurrent(entry.from == Started::InTheToolsFolder ? folder.path() : startedIn);
        // The tools folder goes in front of the usual path, so its first-tool is found before any
        // other of that name.
        qputenv("PATH", entry.toolsOnPath ? folderPath + ':' + searchPath : searchPath);

        dialog->StartSysInfo();
        // Both are restored before the checks, because a failed ASSERT leaves the test at once and
        // would carry the changes into later tests.
        QDir::setCurrent(startedIn);
        qputenv("PATH", searchPath);

        if (entry.started) {
            EXPECT_TRUE(messages.isEmpty());
            // The tool runs as a process of its own and may write its marker after StartSysInfo
            // has returned.
            EXPECT_TRUE(waitFor([&] { return QFile::exists(*entry.started + ".started"); }));
        } else {
            ASSERT_EQ(messages.size(), 1);
            EXPECT_EQ(messages[0].text, kUnavailable);
            EXPECT_EQ(messages[0].icon, platform::MsgIcon::None);
            EXPECT_EQ(messages[0].title.toStdString(), "Tessivane");
        }
    }
}

}  // namespace

#include "AboutDialogTest.moc"

// Whatever the title holds, the mail goes to the one support address, with the title as
// its subject and nothing else.
TEST_F(AboutDialogTest, AMailLinkKeepsItsOneAddressWhateverTheTitle) {
    // The titles try further recipients, the marks ?, & and #, percent escapes, a line break,
    // shell syntax, quotes, non-Latin letters and great length. The percent signs must arrive as
    // typed, so the % itself has to be encoded: a literal %20 may not turn into a blank.
    const QString titles[] = {
        QStringLiteral("a@example.com, b@example.com"),
        QStringLiteral("x?to=evil@example.com"),
        QStringLiteral("&cc=evil@example.com&bcc=e@x"),
        QStringLiteral("#fragment"),
        QStringLiteral("%20%0A%00%"),
        QStringLiteral("line\nBcc: evil@example.com"),
        QStringLiteral("$(touch x) `id`; a | b"),
        QStringLiteral("-quoted \"'\\"),
        QStringLiteral("Grüße, Ωμέγα, 截图"),
        QString(10000, QLatin1Char('a')),
    };
    OpenedUrls opened;
    showDialog();
    for (const QString& title : titles) {
        // Shortened so that the title of 10000 letters does not flood a failure report.
        SCOPED_TRACE(title.left(40).toStdString());
        // Emptied for each title, so the count of one below belongs to this click alone.
        opened.urls.clear();
        dialog->lblTitle->setCaption(title);
        QTest::mouseClick(dialog->lblEMail, Qt::LeftButton);
        ASSERT_EQ(opened.urls.size(), 1);
        const QUrl mail = opened.urls[0];
        EXPECT_EQ(mail.scheme(), QStringLiteral("mailto"));
        EXPECT_EQ(mail.path(), QStringLiteral("support@kelderwyn.example"));
        EXPECT_FALSE(mail.hasFragment());
        const QUrlQuery query(mail);
        EXPECT_EQ(query.queryItems().size(), 1);
        // Decoding must give back the fixed words and the title character for character, which
        // also shows that nothing was dropped or cut.
        EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded),
                  QStringLiteral("I have question on ") + title);
    }
}
