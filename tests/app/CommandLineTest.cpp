/*
 * Runs the built program as a child process and judges it from outside: by its exit code, its
 * output streams, the files in its working folder and what other programs can paste afterwards.
 * The fixture's run() starts the child and returns an Outcome, and parameterised suites feed it
 * bad arguments, output formats, clipboard managers and unwritable places. The picture tests first
 * put a known pattern on the desktop background, because the child captures what the display shows
 * at that moment, and then compare the result with it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <functional>
#include <optional>

#include "platform/grab/DesktopBackground.h"
#include "support/CaptureTestSupport.h"
#include "support/ExternalProgram.h"
#include "support/FakeClipboardManager.h"
#include "support/PicturePatterns.h"
#include "support/TestEnvironment.h"

using capture_testing::firstDifference;

namespace {

// What a run of the program left behind.
struct Outcome {
    // The tests expect 0, 1 or 2, so an Outcome that was never filled cannot pass for a real
    // result.
    int exitCode = -1;
    QByteArray standardOutput;
    QString standardError;
};

// Runs the built program as users do, in a folder of its own and with settings in a
// folder that must stay empty: the command line touches no settings.
class CommandLineTest : public testing::Test {
protected:
    // `inChild` runs in the new process just before the program starts.
    Outcome run(const QStringList& arguments, const QProcessEnvironment& environment,
                const std::function<void()>& inChild = {}) {
        QProcess process;
        process.setProgram(QStringLiteral(MORROWICK_EXECUTABLE));
        process.setArguments(arguments);
        // The modifier runs between fork and exec, so it can close descriptors or start the
        // program in its own way without any effect on the test process.
        if (inChild) process.setChildProcessModifier(inChild);
        process.setWorkingDirectory(folder.path());
        // The settings folder is put in after the caller's environment is copied, so it wins over
        // an XDG_CONFIG_HOME that the environment already holds.
        QProcessEnvironment withSettings = environment;
        withSettings.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome.path());
        process.setProcessEnvironment(withSettings);
        process.start();
        // EXPECT and not ASSERT: a failed ASSERT returns without a value, which does not compile
        // in a function that returns an Outcome. The limit of 60 seconds has to cover the delay a
        // test asks for as well as the capture.
        EXPECT_TRUE(process.waitForFinished(60000)) << "the program did not end";
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "the program crashed";
        EXPECT_TRUE(QDir(configHome.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot))
            << "the command line touched the settings";
        return {process.exitCode(), process.readAllStandardOutput(),
                QString::fromLocal8Bit(process.readAllStandardError())};
    }

    // The child inherits the test's own environment, DISPLAY included, and so captures the very
    // screen whose background the test has set.
    Outcome run(const QStringList& arguments) {
        return run(arguments, QProcessEnvironment::systemEnvironment());
    }

    // Resolves a name against the child's working folder, so that a relative name given to the
    // program and path() of the same name mean one file.
    QString path(const QString& name) const { return QDir(folder.path()).filePath(name); }

    // GoogleTest builds a new fixture for each test, so both folders start empty, and
    // QTemporaryDir deletes them with the fixture. Several runs within one test share them and see
    // each other's files.
    QTemporaryDir folder;
    QTemporaryDir configHome;
};

// One faulty command line. The label becomes part of the test's name, so it must be unique within
// the suite and consist of letters, digits and underscores.
struct UsageCase {
    const char* label;
    QStringList arguments;
    const char* complaint;  // what the message must say, besides the usage
};

// GoogleTest finds this overload by argument-dependent lookup and prints the label in its
// messages; without it the struct would appear as a dump of bytes.
void PrintTo(const UsageCase& usage, std::ostream* out) { *out << usage.label; }

class CommandLineUsageTest : public CommandLineTest,
                             public testing::WithParamInterface<UsageCase> {};

TEST_P(CommandLineUsageTest, PrintsTheUsageAndExitsWithTwoWithoutWritingAnything) {
    const Outcome result = run(GetParam().arguments);

    // Exit code 2 stands for arguments the program does not accept. A run that fails later, for
    // want of a display or a writable file, ends with 1 in the tests below.
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.standardError.contains(QLatin1String(GetParam().complaint)))
        << result.standardError.toStdString();
    // None of the expected complaints contains this text, so finding it shows that the usage was
    // printed in addition to the complaint.
    EXPECT_TRUE(result.standardError.contains(QLatin1String("--full-screen <FILE>")))
        << "no usage in: " << result.standardError.toStdString();
    EXPECT_TRUE(result.standardOutput.isEmpty());
    // Many cases name a usable file such as a.png beside their fault. An empty folder shows that
    // the arguments are rejected before a picture is written.
    EXPECT_TRUE(QDir(folder.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
}

// The delays fail in four ways: as text, as a negative number, as "inf", which many number parsers
// accept, and as 86401, one second more than the 24 x 3600 = 86400 seconds of a day.
INSTANTIATE_TEST_SUITE_P(
    BadArguments, CommandLineUsageTest,
    testing::Values(
        UsageCase{"UnknownOption", {"--bogus"}, "Unknown option 'bogus'"},
        UsageCase{"MissingFile", {"--full-screen"}, "Missing value after '--full-screen'"},
        UsageCase{
            "StrayArgument", {"--full-screen", "a.png", "b.png"}, "Unexpected argument 'b.png'"},
        UsageCase{"NothingToDo", {"--delay", "1"}, "Nothing to do"},
        UsageCase{
            "TwoFiles", {"--full-screen", "a.png", "--full-screen", "b.png"}, "more than once"},
        UsageCase{"EmptyFileName", {"--full-screen", ""}, "--full-screen needs a file name"},
        UsageCase{
            "DelayNotANumber", {"--delay", "soon", "--full-screen", "a.png"}, "Bad delay 'soon'"},
        UsageCase{"DelayNegative", {"--delay", "-1", "--full-screen", "a.png"}, "Bad delay '-1'"},
        UsageCase{"RegionWithNothingToDo", {"--rectangle"}, "give a FILE or --clipboard"},
        UsageCase{"TwoRegions", {"--rectangle", "--window", "a.png"}, "Give only one of"},
        UsageCase{"FullScreenAndRegion",
                  {"--full-screen", "a.png", "--last-region", "b.png"},
                  "Give only one of"},
        UsageCase{
            "RegionWithTwoFiles", {"--window", "a.png", "b.png"}, "Unexpected argument 'b.png'"},
        UsageCase{
            "DelayTooLong", {"--delay", "86401", "--full-screen", "a.png"}, "Bad delay '86401'"},
        UsageCase{
            "DelayNotFinite", {"--delay", "inf", "--full-screen", "a.png"}, "Bad delay 'inf'"}),
    [](const testing::TestParamInfo<UsageCase>& info) { return std::string(info.param.label); });

TEST_F(CommandLineTest, VersionAndHelpNeedNoDisplay) {
    // Qt can reach a display through either variable, so both are removed; with one left, the
    // child might still connect and the test would prove nothing.
    QProcessEnvironment noDisplay = QProcessEnvironment::systemEnvironment();
    noDisplay.remove(QStringLiteral("DISPLAY"));
    noDisplay.remove(QStringLiteral("WAYLAND_DISPLAY"));

    const Outcome version = run({QStringLiteral("--version")}, noDisplay);
    EXPECT_EQ(version.exitCode, 0);
    // The whole output is compared, newline included, so extra text on standard output fails too.
    // A new program version needs this string changed with it.
    EXPECT_EQ(version.standardOutput.toStdString(), "Morrowick 5.0.151\n");

    const Outcome help = run({QStringLiteral("--help")}, noDisplay);
    EXPECT_EQ(help.exitCode, 0);
    for (const char* option :
         {"--full-screen <FILE>", "--clipboard", "--delay <SECONDS>", "--version"})
        EXPECT_TRUE(help.standardOutput.contains(option)) << option;
}

// A file the picture goes to, and how exactly it must show the screen.
struct OutputCase {
    const char* label;
    QStringList arguments;
    const char* file;  // "" for standard output
    const char* format;
    // Chooses the comparison: true demands that the picture equals the pattern pixel for pixel,
    // false checks only the size and one sample, because JPEG stores colours approximately.
    bool lossless;
};

void PrintTo(const OutputCase& output, std::ostream* out) { *out << output.label; }

class CommandLineOutputTest : public CommandLineTest,
                              public testing::WithParamInterface<OutputCase> {};

TEST_P(CommandLineOutputTest, WritesTheWholeScreen) {
    const QSize screen = QGuiApplication::primaryScreen()->virtualSize();
    const QImage pattern = testing_support::knownPattern(screen, 3);
    ASSERT_TRUE(platform::setDesktopBackground(pattern));
    const OutputCase& output = GetParam();

    const Outcome result = run(output.arguments);

    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    EXPECT_TRUE(result.standardError.isEmpty()) << result.standardError.toStdString();
    QImage written;
    // An empty name means that the picture arrives on standard output. With a file, standard
    // output must stay empty; without one, it must hold the picture and nothing that would keep it
    // from loading.
    if (*output.file) {
        EXPECT_TRUE(result.standardOutput.isEmpty());
        ASSERT_TRUE(written.load(path(QLatin1String(output.file)), output.format));
        // Exactly one entry may exist. A temporary file left from the writing, or an extension
        // added to the name "shot", would show up here.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{QLatin1String(output.file)})
            << "left something beside the file";
    } else {
        ASSERT_TRUE(written.loadFromData(result.standardOutput, output.format));
    }
    if (output.lossless) {
        EXPECT_EQ(firstDifference(written, pattern), "");
    } else {
        // The size is asserted first because the sample below is taken at the centre of the
        // screen, and reading a pixel outside a smaller picture would give no usable value.
        ASSERT_EQ(written.size(), screen);
        const QRgb sample = written.pixel(screen.width() / 2, screen.height() / 2);
        const QRgb expected = pattern.pixel(screen.width() / 2, screen.height() / 2);
        // The compressed green value may lie up to 24 of 255 steps away from the pattern's.
        EXPECT_NEAR(qGreen(sample), qGreen(expected), 24);
    }
}

// The cases show the format following the extension whatever its case, as Shot.PNG is read as PNG;
// "shot", which has no extension, gives a BMP, and "-" gives a PNG on standard output.
INSTANTIATE_TEST_SUITE_P(
    Formats, CommandLineOutputTest,
    testing::Values(OutputCase{"Bmp", {"--full-screen", "shot.bmp"}, "shot.bmp", "bmp", true},
                    OutputCase{
                        "BmpForAnyOtherName", {"--full-screen", "shot"}, "shot", "bmp", true},
                    OutputCase{"Png", {"--full-screen", "shot.png"}, "shot.png", "png", true},
                    OutputCase{"PngAfterDelay",
                               {"--delay", "0.2", "--full-screen", "Shot.PNG"},
                               "Shot.PNG",
                               "png",
                               true},
                    OutputCase{"Jpeg", {"--full-screen", "shot.jpeg"}, "shot.jpeg", "jpeg", false},
                    OutputCase{"PngToStandardOutput", {"--full-screen", "-"}, "", "png", true}),
    [](const testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.label); });

// What keeps the clipboard once the program has ended: a clipboard manager, where one
// runs and takes it, else the program's own serving process.
enum class ClipboardManager { None, Xfce4Clipman, Refusing, Silent, Saving };

struct ClipboardKeeperCase {
    const char* label;
    ClipboardManager manager;
};

void PrintTo(const ClipboardKeeperCase& keeper, std::ostream* out) { *out << keeper.label; }

// xfce4-clipman, a clipboard manager as desktops run it, with its history in a folder of
// its own. Where no system tray shows its icon it quits about a minute after it starts,
// so each case starts its own.
class RunningClipman {
public:
    RunningClipman() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // All three folders point into the temporary home, so the manager neither reads nor
        // changes the history and settings of the user who runs the tests.
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.path());
        m_process.setProcessEnvironment(environment);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        // start() does not wait for the manager to be ready. Whoever creates this object must wait
        // until the CLIPBOARD_MANAGER selection has an owner before relying on it.
        m_process.start(QStringLiteral("xfce4-clipman"), QStringList());
    }
    // Asks the manager to end and kills it only after 5 seconds. The last wait makes sure that the
    // process is gone before its QProcess and its folder are destroyed.
    ~RunningClipman() {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    RunningClipman(const RunningClipman&) = delete;
    RunningClipman& operator=(const RunningClipman&) = delete;

private:
    // Declared before m_process and therefore destroyed after it, so the folder outlives the
    // process that writes into it.
    QTemporaryDir m_home;
    QProcess m_process;
};

// Whether the built program's serving process runs.
bool servingProcessRuns() {
    // Linux lists a process's arguments in /proc/<pid>/cmdline with a zero byte after each. The
    // whole content is compared, so a run with --clipboard or a build at another path does not
    // count as the serving process.
    const QByteArray wanted = QByteArray(MORROWICK_EXECUTABLE) + '\0' + "--serve-clipboard" + '\0';
    for (const QString& process : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(process));
        // Entries that are no process, such as /proc/sys, have no such file, and a process may end
        // after the folder was listed. In both cases open() fails and the entry is passed over.
        if (commandLine.open(QIODevice::ReadOnly) && commandLine.readAll() == wanted) return true;
    }
    return false;
}

class ClipboardAfterExitTest : public CommandLineTest,
                               public testing::WithParamInterface<ClipboardKeeperCase> {};

TEST_P(ClipboardAfterExitTest, OtherProgramsStillPasteTheScreenAsPng) {
    const QSize screen = QGuiApplication::primaryScreen()->virtualSize();
    const QImage pattern = testing_support::knownPattern(screen, 5);
    ASSERT_TRUE(platform::setDesktopBackground(pattern));
    using Answer = testing_support::FakeClipboardManager::Answer;
    // At most one of the two is filled, and it lives until the test ends, so the chosen manager is
    // still running when the picture is pasted.
    std::optional<RunningClipman> clipman;
    std::optional<testing_support::FakeClipboardManager> fake;
    switch (GetParam().manager) {
        case ClipboardManager::None:
            break;
        case ClipboardManager::Xfce4Clipman:
            clipman.emplace();
            // The manager needs time to take the selection. If the program ran earlier, it would
            // find no manager and this case would repeat the one for None.
            ASSERT_TRUE(testing_support::waitFor(
                [] { return testing_support::selectionOwner("CLIPBOARD_MANAGER") != 0; },
                std::chrono::seconds(20)))
                << "xfce4-clipman did not take the CLIPBOARD_MANAGER selection; "
                   "scripts/install-deps.sh test installs it";
            break;
        case ClipboardManager::Refusing:
            fake.emplace(Answer::Refuses);
            break;
        case ClipboardManager::Silent:
            fake.emplace(Answer::Ignores);
            break;
        case ClipboardManager::Saving:
            fake.emplace(Answer::Saves);
            break;
    }

    const Outcome result = run({QStringLiteral("--clipboard")});

    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    // xclip asks for the clipboard after the program has exited, so the answer can come only from
    // whatever kept the picture: a manager or the serving process.
    const auto paste = [](const char* type) {
        return testing_support::runProgram(
            QStringLiteral("xclip"),
            {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
             QLatin1String(type), QStringLiteral("-o")});
    };
    // TARGETS is the standard X target that returns the list of types on offer, so this checks
    // that the keeper announces PNG before the data itself is requested.
    EXPECT_TRUE(paste("TARGETS").output.contains("image/png"));
    const testing_support::ProgramResult pasted = paste("image/png");
    ASSERT_TRUE(pasted.finished);
    EXPECT_EQ(firstDifference(QImage::fromData(pasted.output, "png"), pattern), "");
    // A manager that saves must own the clipboard itself, with no serving process left over. With
    // no manager, a refusing one or a silent one, the serving process must be there. For
    // xfce4-clipman only the pasted picture counts.
    if (GetParam().manager == ClipboardManager::Saving) {
        EXPECT_EQ(testing_support::selectionOwner("CLIPBOARD"), fake->window());
        EXPECT_FALSE(servingProcessRuns());
    } else if (GetParam().manager != ClipboardManager::Xfce4Clipman) {
        EXPECT_TRUE(servingProcessRuns());
    }
    // Another program copies something: the serving process has nothing left to do.
    const testing_support::CopyingProgram copier("done");
    ASSERT_TRUE(copier.started());
    // The serving process ends some time after it loses the clipboard, hence the wait. Where none
    // was running, as with the saving manager, the condition holds at the first look.
    EXPECT_TRUE(
        testing_support::waitFor([] { return !servingProcessRuns(); }, std::chrono::seconds(10)));
}

TEST_F(CommandLineTest, TheServingProcessEndsWhenTheClipboardIsTakenAtItsOwnTime) {
    ASSERT_EQ(run({QStringLiteral("--clipboard")}).exitCode, 0);
    // Relies on there being no clipboard manager that takes the picture. The check is an ASSERT
    // because without a serving process the wait at the end would succeed without showing
    // anything.
    ASSERT_TRUE(servingProcessRuns());
    const testing_support::SelectionTakenAtOwnersTime taker("CLIPBOARD");
    ASSERT_TRUE(taker.taken());
    EXPECT_TRUE(
        testing_support::waitFor([] { return !servingProcessRuns(); }, std::chrono::seconds(10)));
}

INSTANTIATE_TEST_SUITE_P(
    Keepers, ClipboardAfterExitTest,
    testing::Values(ClipboardKeeperCase{"NoClipboardManager", ClipboardManager::None},
                    ClipboardKeeperCase{"Xfce4Clipman", ClipboardManager::Xfce4Clipman},
                    ClipboardKeeperCase{"ManagerRefuses", ClipboardManager::Refusing},
                    ClipboardKeeperCase{"ManagerNeverAnswers", ClipboardManager::Silent},
                    ClipboardKeeperCase{"ManagerSaves", ClipboardManager::Saving}),
    [](const testing::TestParamInfo<ClipboardKeeperCase>& info) {
        return std::string(info.param.label);
    });

TEST_F(CommandLineTest, WritesThePaletteScreenInItsOwnColours) {
    const QByteArray display = qgetenv("MORROWICK_TEST_DISPLAY_8BIT");
    // An 8-bit display is a separate X display that the surroundings have to supply, so the test
    // is skipped where none is named.
    if (display.isEmpty()) GTEST_SKIP() << "MORROWICK_TEST_DISPLAY_8BIT names no 8-bit display";
    const QImage tile = testing_support::indexedTile(QSize(61, 53));
    ASSERT_TRUE(platform::setDesktopBackgroundForDisplay(display, tile));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Only the child is sent to the 8-bit display. The test process stays on its own, whose
    // primaryScreen() says nothing about the other one; the expected picture therefore takes its
    // size from the written file.
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLocal8Bit(display));

    const Outcome result =
        run({QStringLiteral("--full-screen"), QStringLiteral("palette.png")}, environment);

    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    QImage written(path(QStringLiteral("palette.png")));
    ASSERT_FALSE(written.isNull());
    QImage expected(written.size(), QImage::Format_RGB32);
    // Builds the screen by repeating the 61 x 53 tile from the top left corner. For example,
    // screen pixel (100, 60) must equal tile pixel (39, 7), since 100 - 61 = 39 and 60 - 53 = 7.
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            expected.setPixel(x, y, tile.pixel(x % tile.width(), y % tile.height()));
    EXPECT_EQ(firstDifference(written, expected), "");
}

TEST_F(CommandLineTest, WithoutADisplayExitsWithOneAndSaysSo) {
    QProcessEnvironment noDisplay = QProcessEnvironment::systemEnvironment();
    noDisplay.remove(QStringLiteral("DISPLAY"));
    noDisplay.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // The second way to lack a display: the variable is set but names a server that is not
    // expected to run, so the failure comes from the connection and not from a missing name.
    QProcessEnvironment goneDisplay = QProcessEnvironment::systemEnvironment();
    goneDisplay.insert(QStringLiteral("DISPLAY"), QStringLiteral(":65531"));

    for (const QProcessEnvironment& environment : {noDisplay, goneDisplay}) {
        const Outcome result =
            run({QStringLiteral("--full-screen"), QStringLiteral("shot.png")}, environment);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(result.standardError.contains(QLatin1String("no display")))
            << result.standardError.toStdString();
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("shot.png"))));
    }
}

TEST_F(CommandLineTest, ReplacesAFileKeepingItsPermissionsAndWritesThroughALink) {
    // This is mode 0640. A file newly created under the common umask of 022 would get 0644, so a
    // replacement that forgot to carry the permissions over would be noticed.
    const QFile::Permissions kept = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    for (const char* name : {"old.png", "target.png"}) {
        QFile file(path(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The old content cannot be loaded as a picture, so a successful load after the run proves
        // that the file was rewritten.
        file.write("not a picture");
        file.close();
        ASSERT_TRUE(file.setPermissions(kept));
    }
    ASSERT_TRUE(QFile::link(path(QStringLiteral("target.png")), path(QStringLiteral("link.png"))));

    for (const char* name : {"old.png", "link.png"}) {
        const Outcome result = run({QStringLiteral("--full-screen"), QLatin1String(name)});
        ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    }

    // Looks at target.png where the program was given link.png: the picture must have arrived in
    // the file behind the link, with that file's permissions kept.
    for (const char* name : {"old.png", "target.png"}) {
        EXPECT_FALSE(QImage(path(QLatin1String(name)), "png").isNull()) << name;
        // The user's own bits (0x0f00) only repeat the owner's for a file of ours.
        EXPECT_EQ(QFile::permissions(path(QLatin1String(name))) & ~QFile::Permissions(0x0f00), kept)
            << name;
    }
    // Renaming a finished file onto the link's own name would turn the link into a plain file;
    // this check catches that.
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("link.png"))).isSymLink());
}

// Another local user plants a link where the user's screenshot goes (/tmp); the picture
// must not replace the user's file it points to.
TEST_F(CommandLineTest, RefusesALinkOfAnotherUser) {
    const QString victim = path(QStringLiteral("private.txt"));
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("the user's own file");
    file.close();
    const QString planted = path(QStringLiteral("shot.png"));
    ASSERT_TRUE(QFile::link(victim, planted));
    // lchown changes the owner of the link itself, whereas chown would follow it and give away the
    // file it points to. It needs root, so the test is skipped for other users.
    if (::lchown(QFile::encodeName(planted).constData(), 65534, 65534) != 0)
        GTEST_SKIP() << "only root can give a link to another user";

    const Outcome result = run({QStringLiteral("--full-screen"), planted});

    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.standardError.contains(QStringLiteral("another user")))
        << result.standardError.toStdString();
    // Reads the file by its own name and not through the link. Unchanged content shows that the
    // program refused before it opened the target for writing.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "the user's own file");
}

// Started with standard output closed, the program's next file (its display connection)
// takes descriptor 1: the picture for "-" would go into it.
TEST_F(CommandLineTest, WithStandardOutputClosedWritesFilesAndRefusesTheDash) {
    struct Case {
        const char* name;
        const char* file;
        int exitCode;
    };
    const Case cases[] = {
        {"a file", "shot.png", 0},
        {"standard output", "-", 1},
    };
    // Both runs start with standard output closed. Only the dash needs that stream, so writing to
    // shot.png must still succeed while the dash ends with 1 and a message naming standard output.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The modifier runs after QProcess has connected the child's streams, so the close takes
        // effect in the child alone and the test's own standard output stays open.
        const Outcome result =
            run({QStringLiteral("--full-screen"), QLatin1String(c.file)},
                QProcessEnvironment::systemEnvironment(), [] { ::close(STDOUT_FILENO); });
        EXPECT_EQ(result.exitCode, c.exitCode) << result.standardError.toStdString();
        if (c.exitCode == 0) {
            EXPECT_FALSE(QImage(path(QLatin1String(c.file)), "png").isNull());
        } else {
            EXPECT_TRUE(result.standardError.contains(QStringLiteral("standard output")))
                << result.standardError.toStdString();
        }
    }
}

// A name that is not text in the locale's encoding would be written under another one.
TEST_F(CommandLineTest, RefusesAFileNameThatIsNotTextInTheLocale) {
    const QByteArray program = MORROWICK_EXECUTABLE;
    // The argument list is empty because the modifier replaces the child with the program itself,
    // and QProcess never reaches its own exec.
    const Outcome result = run({}, QProcessEnvironment::systemEnvironment(), [program] {
        // Started here with the name's bytes as they are: Qt would encode a QString.
        char option[] = "--full-screen";
        // The bytes 0xff and 0xfe occur nowhere in valid UTF-8, so a UTF-8 locale cannot decode
        // this name. The array is writable because execv takes pointers to non-const char.
        char name[] = "shot-\xff\xfe.png";
        // The list has to end with a null pointer. execv returns only when it fails, and the exit
        // code 127 that follows cannot be mistaken for the expected 2.
        char* arguments[] = {const_cast<char*>(program.constData()), option, name, nullptr};
        ::execv(program.constData(), arguments);
        ::_exit(127);
    });
    EXPECT_EQ(result.exitCode, 2) << result.standardError.toStdString();
    EXPECT_TRUE(result.standardError.contains(QStringLiteral("locale")))
        << result.standardError.toStdString();
    EXPECT_TRUE(QDir(folder.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
}

// A target that cannot be written, relative to the test's folder, and the words the message must
// give as the reason.
struct UnwritableCase {
    const char* label;
    const char* file;
    const char* reason;
};

void PrintTo(const UnwritableCase& unwritable, std::ostream* out) { *out << unwritable.label; }

class CommandLineUnwritableTest : public CommandLineTest,
                                  public testing::WithParamInterface<UnwritableCase> {};

TEST_P(CommandLineUnwritableTest, ExitsWithOneNamingTheReasonAndLeavesNoFile) {
    // Each case gets the same two entries, a folder named locked.png and an empty file named
    // plain, so one listing at the end fits them all.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("locked.png")));
    // The owner may list and enter the folder but not create anything in it. Its name ends in .png
    // so that it can also stand in the way of a picture of that name.
    QFile::setPermissions(path(QStringLiteral("locked.png")), QFile::ReadOwner | QFile::ExeOwner);
    QFile plain(path(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // Permission bits do not stop root, so this case cannot fail as expected there. The other
    // three do not depend on them and still run.
    if (QLatin1String(GetParam().label) == QLatin1String("ReadOnlyFolder") && geteuid() == 0)
        GTEST_SKIP() << "root may write into any folder";

    // The program is given the full path, so the message can be searched for exactly that path.
    const QString file = path(QLatin1String(GetParam().file));
    const Outcome result = run({QStringLiteral("--full-screen"), file});

    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.standardError.contains(QStringLiteral("cannot write ") + file))
        << result.standardError.toStdString();
    EXPECT_TRUE(result.standardError.contains(QLatin1String(GetParam().reason)))
        << result.standardError.toStdString();
    EXPECT_TRUE(
        QDir(path(QStringLiteral("locked.png"))).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
    // A partial or temporary file would add an entry. entryList() sorts by name unless told
    // otherwise, which puts locked.png before plain as the expected list has it.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("locked.png"), QStringLiteral("plain")}));
}

// The first three reasons are the C library's English texts for ENOENT, ENOTDIR and EACCES, so
// these cases need a locale in which system messages are not translated.
INSTANTIATE_TEST_SUITE_P(
    Folders, CommandLineUnwritableTest,
    testing::Values(UnwritableCase{"MissingFolder", "missing/shot.png",
                                   "No such file or directory"},
                    UnwritableCase{"FileAsFolder", "plain/shot.png", "Not a directory"},
                    UnwritableCase{"ReadOnlyFolder", "locked.png/shot.png", "Permission denied"},
                    UnwritableCase{"FolderInTheWay", "locked.png", "not a regular file"}),
    [](const testing::TestParamInfo<UnwritableCase>& info) {
        return std::string(info.param.label);
    });

}  // namespace
